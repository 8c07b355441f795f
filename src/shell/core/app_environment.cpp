/*
 * Implements the start-up's environment seam for the running program by forwarding each call to
 * the process-wide objects: the IPC client singleton, the rules store singleton, the rules-file
 * helpers and the version title. The single-instance lock is kept in a member, so it is held as
 * long as the environment object exists. MakeProgramStartupEnvironment is the factory the
 * application object hands to CCorvantisApp.
 */
#include "shell/core/app_environment.h"

#include <optional>

#include "platform/diag_log.h"
#include "link/ipc_client.h"
#include "platform/kernel_objects.h"
#include "rules/data_folder.h"
#include "rules/default_rules.h"
#include "rules/rules_file.h"
#include "rules/rules_store.h"
#include "shell/core/app_version.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::rules;

namespace {

class ProgramStartupEnvironment : public IStartupEnvironment {
public:
    bool StartEngineLink() override { return IPCControllerClient::Instance().Start(); }
    std::optional<std::string> ForeignEngineObject() override {
        // Checks the UI-alive mutex and the five engine channel names; whatever description comes
        // back is what the start-up puts into its notice.
        return DescribeForeignKernelObject({kUiAliveMutexName, kSettingsChannelName, kEngineCommandChannelName,
                                            kNotificationChannelName, kConnectionInfoChannelName,
                                            kTransactionChannelName});
    }

    bool AcquireSingleInstanceLock() override {
        // A second call after a success keeps the lock already held; after a failure the lock
        // stays empty, so the next call tries again.
        if (!lock_) lock_ = velmora::platform::SingleInstanceLock::Acquire(kSingleInstanceLockName);
        return lock_.has_value();
    }

    std::string RulesFilePath() override { return GetRulesFilePath(); }
    RulesFileReading LoadRules(const std::string& path) override {
        return ReadRulesFileAtStart(RulesStore::Instance(), path);
    }
    // The flag passes through unchanged: 0 at start-up, 1 after a new version so the engine keeps
    // the rules.
    SettingsSendResult SendRulesToEngine(uint32_t saveFlag) override {
        return RulesStore::Instance().SendToEngine(saveFlag);
    }
    std::string DamagedRulesFileCopy() override { return rules::DamagedRulesFileCopy(); }

    void SeedDefaultRules() override { rules::SeedDefaultRules(RulesStore::Instance()); }
    bool IsCaCertificatePresent() override { return rules::IsCaCertificatePresent(); }
    std::string AppVersionTitle() override { return GetAppVersionTitle(); }

private:
    // Empty until the lock is taken; the lock object then lives exactly as long as this
    // environment.
    std::optional<velmora::platform::SingleInstanceLock> lock_;
};

}  // namespace

std::unique_ptr<IStartupEnvironment> MakeProgramStartupEnvironment() {
    return std::make_unique<ProgramStartupEnvironment>();
}

}  // namespace velmora::ui
