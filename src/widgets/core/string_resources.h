#pragma once
// The program's texts that callers name by a numeric id. One table, compiled in;
// add a text by adding its row in string_resources.cpp.
#include <string_view>

namespace velmora::ui {

// The application's title.
inline constexpr unsigned IDS_APP_TITLE = 128;
// A search found nothing.
inline constexpr unsigned IDS_TEXT_NOT_FOUND = 145;
// Saving a session file failed (the writer's error text may follow).
inline constexpr unsigned IDS_SESSION_SAVE_FAILED = 167;
// Opening a session file or importing a log folder failed.
inline constexpr unsigned IDS_SESSION_LOAD_FAILED = 168;
// The captured sessions will be discarded: go on?
inline constexpr unsigned IDS_DISCARD_SESSIONS_QUESTION = 169;

// Start-up: the capture engine does not run.
inline constexpr unsigned IDS_CAPTURE_SERVICE_NOT_STARTED = 180;
// Start-up: another copy of the program runs.
inline constexpr unsigned IDS_ALREADY_RUNNING = 181;

// The text of `id`; empty when the table has no such id.
std::string_view LoadStringResource(unsigned id);

// Whether the table holds `id`.
bool HasStringResource(unsigned id);

}  // namespace velmora::ui
