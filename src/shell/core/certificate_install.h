#pragma once
// The root certificate's installation: the engine installs it (command 3) and
// is sent the rules again; the first time, the user is told where the
// certificate file lies, and a few sample requests to the web site then give
// the user traffic to look at. The program never writes a trust store.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "tools/core/submit_settings.h"
#include "widgets/core/modal_seam.h"

namespace velmora::ui {

inline constexpr const char* kCaCertificateName = "VELMORA CA for DEBUG ONLY";
inline constexpr int kJsonSampleResource = 235;
inline constexpr int kXmlSampleResource = 236;

// The sample body `id` (235 JSON, 236 XML) up to its first NUL byte; empty
// for any other id.
std::string LoadSamplesResource(int id);

// The information box's text naming the certificate and its file.
std::string CertificateInstalledText(const std::string& certificatePath);

// Sends one job; true when a response was read (the result is not looked at).
using SampleSubmit = std::function<bool(const tools::SubmitJob& job)>;

// One sample request: a job of `base` + `path` with the method, headers and
// body, HTTP/2 required, run by `submit` on the calling thread. Nothing is
// sent while the online services are off (an empty base) or to a reserved host.
void SendSampleRequest(const std::string& base, const std::string& path, const std::string& method,
                       const std::string& body, const std::string& headers, const SampleSubmit& submit);

// The six sample requests in order: the JSON and the XML sample POSTed with
// their content type and "User-Agent: " + `userAgent`, then GETs of the
// HTML, CSS, script and image samples without headers. Stops early once
// `cancel` turns true.
void SampleTrafficThread(const std::string& base, const std::string& userAgent, const SampleSubmit& submit,
                         const std::atomic<bool>& cancel);

// What the installation does, as the main window carries it out.
struct CertificateInstallSteps {
    std::function<bool()> isInstalled;      // the certificate counted as installed
    std::function<void()> markInstalled;    // it counts as installed from now on
    std::function<void()> sendInstallCommand;  // engine command 3, empty arguments
    std::function<void()> publishRules;     // the rules store with save flag 1
    std::function<ModalAnswer(const ModalRequest&)> runModal;
    std::function<std::string()> certificatePath;
    std::function<void()> startSampleTraffic;  // after the box closed
    std::function<void()> storeUsageStat;
};

// Carries out the installation; always true.
bool InstallCaCertificate(const CertificateInstallSteps& steps);

}  // namespace velmora::ui
