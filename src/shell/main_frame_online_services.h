#pragma once
// The main window's side of the online services: the log-sharing commands
// (shell/core/shared_logs.h) over its store, capture commands, busy cursor and
// dialogs (shell/online_dialogs.h), and the commands it binds.
#include <functional>
#include <map>

#include "shell/core/shared_logs.h"

namespace velmora::ui {

class CMainFrame;

class CMainFrameOnlineServices final : private ISharedLogsWindow {
public:
    explicit CMainFrameOnlineServices(CMainFrame& frame);
    CMainFrameOnlineServices(const CMainFrameOnlineServices&) = delete;
    CMainFrameOnlineServices& operator=(const CMainFrameOnlineServices&) = delete;

    SharedLogs& Logs() { return logs_; }
    // The commands it handles, by command id.
    std::map<int, std::function<void()>> Commands();
    // Shows a box or one of the program's dialogs owned by the main window.
    ModalAnswer RunModal(const ModalRequest& request) override;

private:
    // ISharedLogsWindow.
    void BeginBusyCursor() override;
    void EndBusyCursor() override;

    CMainFrame& frame_;
    SharedLogs logs_;
};

}  // namespace velmora::ui
