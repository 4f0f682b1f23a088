#pragma once

#include <QSettings>

namespace plivora::app {

// Where the preferences live: ~/.config/com.norvask.editor/Plivora.conf on
// Linux. The editor and the command line (which has no application object)
// read the same store.
inline constexpr char kSettingsOrganization[] = "com.norvask.editor";
inline constexpr char kSettingsApplication[] = "Plivora";

inline QSettings userSettings() { return QSettings(QSettings::UserScope, kSettingsOrganization, kSettingsApplication); }

}  // namespace plivora::app
