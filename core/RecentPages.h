#pragma once
// RecentFiles: [0] the page opened last, [1] to [5] the recent-files list
// ([1] the newest), mirrored in the settings "recent" / "1" to "5".
#include <QString>
#include <array>

class SettingsStore;

class RecentPages
{
public:
    // The list as stored; [0] stays as it is.
    void load(const SettingsStore &store);
    const std::array<QString, 6> &entries() const { return m_files; }
    const QString &operator[](int i) const { return m_files[i]; }
    void setOpened(const QString &page) { m_files[0] = page; }
    // setNrecent's rule: [0] goes to the head and the oldest falls off, each
    // entry written to the store; nothing changes (false) when [1] already
    // is [0]. An entry further down equal to it stays.
    bool moveOpenedToHead(SettingsStore &store);

private:
    std::array<QString, 6> m_files;
};
