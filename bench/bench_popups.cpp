// The tag list pop-up: from "<" typed in the editor to the list shown (the
// editor keeps the keyboard), and from a letter typed after it to the
// list's new selection.
// Dictionary 1 as shipped, and a generated dictionary of 5,000 tags.
#include "assist/Listform.h"
#include "bench/BenchSupport.h"
#include "platform/Codec.h"
#include "platform/SrcBox.h"
#include "core/Context.h"
#include "core/FeatureWindows.h"
#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

using bench::sendKey;
using bench::waitActive;
using bench::writeFile;

// Tag entries shaped like real ones: a name of 2-10 letters, some with
// attributes and a "*".
QByteArray generatedTags(int n)
{
    QString s;
    quint32 seed = 12345;
    auto next = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < n; ++i) {
        const int len = 2 + int(next() % 9);
        QString name;
        for (int k = 0; k < len; ++k)
            name += QChar('A' + int(next() % 26));
        if (next() % 3 == 0)
            name += QStringLiteral(" ATTR%1=\"*\"").arg(i);
        s += name + QStringLiteral("\r\n");
    }
    return Codec::encode(s);
}

// The program folder's dictionaries as the build ships them; dictionary 1
// replaced by 5,000 generated tags where asked.
void shippedDictionaries(const QTemporaryDir &dir, int dictionary)
{
    QDir src(QStringLiteral(QUILLON_DATA_DIR));
    for (const QString &f : src.entryList(QDir::Files))
        QFile::copy(src.filePath(f), dir.filePath(f));
    if (dictionary == 5000)
        writeFile(dir.filePath(QStringLiteral("Tag1.dat")), generatedTags(5000));
}

struct Fixture
{
    bench::MainWindow mw;
    Context *ctx = mw.ctx.get();
    K7Qmain *w = mw.w.get();

    explicit Fixture(int dictionary)
        : mw([dictionary](const QTemporaryDir &dir) { shippedDictionaries(dir, dictionary); })
    {
        w->HtmFileOpen(mw.writePage(QByteArray("<html>\r\n")));
        w->activateWindow();
        waitActive(w);
        w->editor()->setText(QStringLiteral("<body>\r\nx"));
        w->editor()->setSelStart(w->editor()->length());
        w->editor()->setFocus();
    }
    Listform *lf() { return mw.windows.listformWin.data(); }
    bool listShown() { return lf() && lf()->isVisible() && w->editor()->hasFocus(); }
    // Each wait gives up after 10 s rather than hang a run where the list
    // never shows.
    static bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents();
        }
        return true;
    }
    bool openList()
    {
        sendKey(w->editor(), Qt::Key_Less, QStringLiteral("<"));
        return waitFor([this] { return listShown(); });
    }
    bool closeList()
    {
        sendKey(w->editor(), Qt::Key_Backspace, QStringLiteral("\b"));   // takes the "<" back
        return waitFor([this] { return !lf()->isVisible() && w->editor()->hasFocus(); });
    }
};

void BM_LessThanToListShown(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!fx.openList()) {
            state.SkipWithError("the list did not open (run under X)");
            return;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!fx.closeList()) {
            state.SkipWithError("the list did not close");
            return;
        }
    }
    state.counters["entries"] = fx.lf()->List1->count();
}

void BM_KeyToNewSelection(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    if (!fx.openList()) {
        state.SkipWithError("the list did not open (run under X)");
        return;
    }
    const QStringList entries = fx.lf()->List1->entries();
    // Letters that move the selection to different parts of the list.
    const char letters[] = {'T', 'B', 'S', 'A', 'P', 'I', 'M', 'F'};
    int i = 0;
    int moved = 0;
    for (auto _ : state) {
        const char c = letters[i++ % 8];
        const int before = fx.lf()->List1->currentRow();
        QElapsedTimer t;
        t.start();
        sendKey(fx.w->editor(), Qt::Key_A + (c - 'A'), QString(QChar(c)));
        const int after = fx.lf()->List1->currentRow();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        moved += before != after;
        sendKey(fx.w->editor(), Qt::Key_Backspace, QStringLiteral("\b"));
    }
    state.counters["entries"] = entries.size();
    // The share of keys after which the selection had moved when the key
    // handler returned: a letter whose entry is already selected leaves it.
    state.counters["moved"] = double(moved) / double(i);
    fx.closeList();
}

} // namespace

BENCHMARK(BM_LessThanToListShown)->ArgName("tags")->Arg(1)->Arg(5000)->UseManualTime()->Unit(benchmark::kMicrosecond)
    ->Iterations(200)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeyToNewSelection)->ArgName("tags")->Arg(1)->Arg(5000)->UseManualTime()->Unit(benchmark::kMicrosecond)
    ->Iterations(1000)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
