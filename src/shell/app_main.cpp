// The program's entry: the application object with the program's engine
// link, lock and rules store, and its main window.
#include "link/ipc_client.h"
#include "shell/app.h"
#include "shell/core/app_environment.h"
#include "shell/main_frame.h"

using namespace velmora::link;
using namespace velmora::ui;
using namespace velmora::platform;
using namespace velmora::session;

namespace {

class VelmoraApp : public CCorvantisApp {
public:
    VelmoraApp()
        : CCorvantisApp(&MakeProgramStartupEnvironment, []() -> IMainWindow* {
              // The first-run flag reaches the frame through CreateMainWindow.
              return new CMainFrame(false, CurrentCorvantisApp()->Core().GetProfile(),
                                    IPCControllerClient::Instance());
          }) {}
};

}  // namespace

wxIMPLEMENT_APP(VelmoraApp);
