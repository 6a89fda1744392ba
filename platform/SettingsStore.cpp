#include "platform/SettingsStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

SettingsStore::SettingsStore(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultPath()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Quillon/Quillon.conf");
}

// We write names lower-cased, so "TagFont" and "tagfont" are one key. A
// section named "General" would collide with QSettings' own root group; none
// is used.
static QString keyPath(const QString &section, const QString &key)
{
    return section.toLower() + QLatin1Char('/') + key.toLower();
}

QString SettingsStore::entryPath(const QString &section, const QString &key) const
{
    const QString own = keyPath(section, key);
    if (m_settings->contains(own))
        return own;
    // An entry written by hand ("[K7Qmain]", "AsistMode=2") in any case; QSettings
    // itself matches names exactly.
    const QStringList groups = m_settings->childGroups();
    for (const QString &g : groups) {
        if (g.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        m_settings->beginGroup(g);
        const QStringList keys = m_settings->childKeys();
        m_settings->endGroup();
        for (const QString &k : keys) {
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return g + QLatin1Char('/') + k;
        }
    }
    return own;
}

QString SettingsStore::get(const QString &section, const QString &key, const QString &def) const
{
    const QVariant v = m_settings->value(entryPath(section, key));
    if (!v.isValid())
        return def;
    // A value holding a comma is returned by QSettings as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void SettingsStore::put(const QString &section, const QString &key, const QString &value)
{
    m_settings->setValue(entryPath(section, key), value);
}

void SettingsStore::sync()
{
    m_settings->sync();
}

QString SettingsStore::filePath() const
{
    return m_settings->fileName();
}
