#pragma once
// The per-user settings store: QSettings in INI format. Sections and keys are
// matched without regard to case (lower-cased on the way in and out).
// A read never creates an entry; a missing key gives the caller's default.
// A missing or read-only configuration folder never fails a read; writes
// that cannot reach the disk are dropped.
#include <QString>
#include <memory>

class QSettings;

class SettingsStore
{
public:
    // filePath: the INI file, e.g. $XDG_CONFIG_HOME/Quillon/Quillon.conf
    explicit SettingsStore(const QString &filePath);
    ~SettingsStore();

    // The default store of the running user.
    static QString defaultPath();

    QString get(const QString &section, const QString &key, const QString &def) const;
    void put(const QString &section, const QString &key, const QString &value);
    void sync();
    QString filePath() const;

private:
    std::unique_ptr<QSettings> m_settings;
};
