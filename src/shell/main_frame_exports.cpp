// The session commands' dialogs and writers: the save-file dialog and the
// folder picker over the window, the body file, and the exports of the
// active grid's table (a workbook the desktop's spreadsheet application
// opens, or a tab-separated file), of the records as XML or JSON, and of
// their bodies as files. The writers tell their own failures.
#include <filesystem>

#include "formats/body_files.h"
#include "grid/core/folder_exports.h"
#include "grid/export_messages.h"
#include "shell/core/file_dialog_folders.h"
#include "shell/main_frame.h"
#include "shell/main_frame_session_commands.h"
#include "widgets/toolkit_modal.h"

namespace velmora::ui {
using namespace velmora::session;
using velmora::platform::Profile;

// The dialogs start in the folder of the export chosen last; a bare file
// name offered is put in that folder.
bool CMainFrameSessionCommands::ChooseFileToSave(const SaveFileOffer& offer, std::string& path) {
    Profile& profile = frame_.UserProfile();
    if (std::filesystem::path(path).parent_path().empty()) {
        const std::string folder = FileDialogStartFolder(profile, FileDialogKind::Exports);
        if (!folder.empty()) path = (std::filesystem::path(folder) / path).string();
    }
    if (!velmora::ui::ChooseFileToSave(path, wxString::FromUTF8(offer.title), wxString::FromUTF8(offer.wildcard),
                                       &frame_))
        return false;
    RememberChosenFile(profile, FileDialogKind::Exports, path);
    return true;
}

bool CMainFrameSessionCommands::BrowseForFolder(std::string& folder) {
    Profile& profile = frame_.UserProfile();
    if (folder.empty()) folder = FileDialogStartFolder(profile, FileDialogKind::Exports);
    if (!velmora::ui::BrowseForFolder(folder, &frame_)) return false;
    RememberChosenFolder(profile, FileDialogKind::Exports, folder);
    return true;
}

// The body file's writer reports nothing itself: a failed write is told
// like a folder export's file.
void CMainFrameSessionCommands::SaveBody(const HttpTransaction& transaction, int side, const std::string& path) {
    std::string problem;
    if (formats::SaveContentToFile(&transaction, path, side, &problem)) return;
    velmora::ui::ReportExportProblems({{path, problem}}, &frame_);
}

void CMainFrameSessionCommands::ExportWorkbook(const std::vector<GridRowEntry>& rows) {
    if (const CGridControl* grid = ActiveGrid()) ExportSessionsToExcel(grid->GetReportModel(), EntryPointers(rows), &frame_);
}

void CMainFrameSessionCommands::ExportTsv(const std::vector<GridRowEntry>& rows, const std::string& path) {
    if (const CGridControl* grid = ActiveGrid())
        ExportSessionsToTsv(grid->GetReportModel(), EntryPointers(rows), path, &frame_);
}

void CMainFrameSessionCommands::ExportXml(const std::vector<HttpTransaction*>& records, const std::string& path) {
    ExportSessionsToXml(records, &frame_.Store().Totals(), path, &frame_);
}

void CMainFrameSessionCommands::ExportJson(const std::vector<HttpTransaction*>& records, const std::string& path) {
    ExportSessionsToJson(records, &frame_.Store().Totals(), path, &frame_);
}

void CMainFrameSessionCommands::ExportBodies(const HttpTransaction& record, const std::string& folder,
                                             ExportProblems& problems) {
    ExportBodiesToFolder(record, folder, problems);
}

void CMainFrameSessionCommands::ExportFolderTree(const HttpTransaction& record, const std::string& folder,
                                                 ExportProblems& problems) {
    ExportSessionsToFolders(record, folder, problems);
}

void CMainFrameSessionCommands::ReportExportProblems(const ExportProblems& problems) {
    velmora::ui::ReportExportProblems(problems, &frame_);
}

}  // namespace velmora::ui
