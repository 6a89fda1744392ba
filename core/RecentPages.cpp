/*
 * Loads the recent list from the settings and shifts it in memory and store together.
 */
#include "core/RecentPages.h"

#include "core/Settings.h"

void RecentPages::load(const SettingsStore &store)
{
    for (int i = 1; i <= 5; ++i)
        m_files[i] = Settings::read(store, Settings::recent[i]);
}

bool RecentPages::moveOpenedToHead(SettingsStore &store)
{
    if (m_files[1] == m_files[0])
        return false;
    // Runs from the oldest entry up, so nothing is overwritten before it is copied.
    for (int i = 5; i >= 1; --i) {
        m_files[i] = m_files[i - 1];
        Settings::write(store, Settings::recent[i], m_files[i]);
    }
    return true;
}
