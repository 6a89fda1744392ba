// Which windowing platform Quillon asks Qt for, from the session's variables.
#include "app/display_check.h"

#include <QTest>

// Checks how two startup helpers change the process environment, without opening a window. Each
// test runs once per row of its _data table: it puts the variables into the row's state, calls the
// helper and reads the result back from the environment. An empty value in a row stands for an
// unset variable.
class TestDisplayChoice : public QObject
{
    Q_OBJECT
private slots:
    void preferX11_data();
    void preferX11();
    void inputMethodKeysInOrder_data();
    void inputMethodKeysInOrder();
};

void TestDisplayChoice::preferX11_data()
{
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("result");   // QT_QPA_PLATFORM afterwards
    QTest::newRow("Wayland session with Xwayland: X11") << QByteArray() << QByteArray(":0") << QByteArray("wayland-0")
                                                        << QByteArray("wayland") << QByteArray("xcb");
    // WAYLAND_DISPLAY is unset here, so the session type alone has to lead to xcb.
    QTest::newRow("Wayland display only named by the session type") << QByteArray() << QByteArray(":1") << QByteArray()
                                                                     << QByteArray("wayland") << QByteArray("xcb");
    QTest::newRow("the user's choice stays") << QByteArray("wayland") << QByteArray(":0") << QByteArray("wayland-0")
                                             << QByteArray("wayland") << QByteArray("wayland");
    // With DISPLAY unset there is no X server to ask for, so the variable must stay unset.
    QTest::newRow("native Wayland without an X server: left to Qt")
        << QByteArray() << QByteArray() << QByteArray("wayland-0") << QByteArray("wayland") << QByteArray();
    QTest::newRow("X11 session: left to Qt") << QByteArray() << QByteArray(":0") << QByteArray() << QByteArray("x11")
                                             << QByteArray();
}

void TestDisplayChoice::preferX11()
{
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, result);
    // The environment outlives a row, so empty values are actively unset; otherwise the xcb left
    // by one row would look like the user's choice in the next.
    const auto set = [](const char *name, const QByteArray &v) {
        if (v.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, v);
    };
    set("QT_QPA_PLATFORM", qpa);
    set("DISPLAY", display);
    set("WAYLAND_DISPLAY", wayland);
    set("XDG_SESSION_TYPE", session);
    quillonPreferX11();
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), result);
}

void TestDisplayChoice::inputMethodKeysInOrder_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    for (const char *name : {"FCITX_QT_USE_SYNC", "IBUS_ENABLE_SYNC_MODE"}) {
        const QByteArray variable(name);
        QTest::newRow(variable + ": unset, synchronous") << variable << QByteArray() << QByteArray("1");
        // "0" is a non-empty value, so this shows that a setting already present is not
        // overwritten with "1".
        QTest::newRow(variable + ": the user's choice stays") << variable << QByteArray("0") << QByteArray("0");
    }
}

void TestDisplayChoice::inputMethodKeysInOrder()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    if (before.isEmpty())
        qunsetenv(variable.constData());
    else
        qputenv(variable.constData(), before);
    quillonInputMethodKeysInOrder();
    // Only the row's own variable is compared, although the call takes no argument naming it.
    QCOMPARE(qgetenv(variable.constData()), after);
}

// Needs no GUI application object, so no platform plugin is loaded while QT_QPA_PLATFORM changes.
QTEST_GUILESS_MAIN(TestDisplayChoice)
#include "tst_displaychoice.moc"
