#pragma once
// The user's guide: one HTML page per language in the program's data folder
// ("doc/html_en/tamblo_en.html", "doc/html_ch/tamblo_ch.html"), opened with
// whatever the desktop opens web pages with.

#include <string>

// The page's path in data_folder (which ends with '/').
std::string help_page_path(const std::string& data_folder, bool chinese);

// Opens the page through xdg-open on a thread of its own (a browser it
// starts may keep it waiting) and says in a box when the page is missing or
// nothing could open it. Returns false when it already knows it failed.
bool open_help_page(bool chinese);
