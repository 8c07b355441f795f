#pragma once
// The dialogs that the main window's tool and rule panes host. Every dialog
// is made with the main window and the application
// (panes/core/pane_application.h).
#include "tools/auto_responder_rule_dlg.h"
#include "tools/charts_dlg.h"
#include "tools/data_converter_dlg.h"
#include "tools/filter_rule_dlg.h"
#include "tools/highlighting_rule_dlg.h"
#include "tools/http_submitter_dlg.h"
#include "tools/modifier_rule_dlg.h"
#include "tools/rule_lists_dlg.h"
#include "tools/tcp_redirector_rule_dlg.h"
