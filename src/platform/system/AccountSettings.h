#pragma once

// Opens the desktop's online-accounts settings, where the task lists' accounts are allowed or
// turned off: `gnome-control-center online-accounts`, started in a session of its own with argv
// (no shell). Nothing waits for it or stops it. Where that program is not installed nothing
// happens.

namespace orvane::platform::system {

void openOnlineAccountsSettings();

} // namespace orvane::platform::system
