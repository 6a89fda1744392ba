// One typed character in the editor with a coloured page open, caret in the
// middle: the key press through the typing rule, the change handling and
// the insertion of the formatted character. The same character inserted
// into a bare QPlainTextEdit holding the same text is the yardstick.
// Each key's time is taken alone; the counters "median_us", "p99_us" and
// "max_us" are the median, the 99th percentile and the slowest key over the
// iterations (1,000 keys), the typed character removed again untimed so the
// page keeps its size.
#include "bench/BenchSupport.h"
#include "bench/PageGen.h"
#include "preview/Preview.h"
#include "preview/webform.h"

#include <QSignalSpy>
#include <QWebEngineView>
#include "editor/ColorTags.h"
#include "platform/Codec.h"
#include "platform/SrcBox.h"
#include "core/Context.h"
#include "shell/K7Qmain.h"
#include "shell/K7Qmodule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

using bench::sendKey;
using bench::waitActive;

QString pageOfBytes(qint64 bytes)
{
    return PageGen().page(int(bytes));
}

// The caret goes into the same kind of line at every page size: after "<LI>"
// of the list item nearest the middle. Where a key lands decides how long Qt
// takes to lay out and shape that line; the figures compare page sizes.
int caretInMiddle(const QString &text)
{
    const QString marker = QStringLiteral("<LI>");
    int at = int(text.indexOf(marker, text.size() / 2));
    if (at < 0)
        at = int(text.lastIndexOf(marker));
    return at < 0 ? int(text.size() / 2) : at + 4;
}

// The value below which the given share of the samples lies (nearest rank).
double percentile(std::vector<double> v, double share)
{
    if (v.empty())
        return 0;
    const size_t k = std::min(v.size() - 1, size_t(std::ceil(share * double(v.size()))) - 1);
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[k];
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The median, the 99th percentile and the slowest of the keys' times, in
// microseconds.
void reportKeys(benchmark::State &state, const std::vector<double> &times)
{
    state.counters["median_us"] = median(times);
    state.counters["p99_us"] = percentile(times, 0.99);
    state.counters["max_us"] = times.empty() ? 0.0 : *std::max_element(times.begin(), times.end());
}

// One "a" typed into w, timed alone: the iteration's time and one sample in
// microseconds.
void typeTimed(benchmark::State &state, QWidget *w, std::vector<double> &times)
{
    QElapsedTimer t;
    t.start();
    sendKey(w, Qt::Key_A, QStringLiteral("a"));
    const double s = t.nsecsElapsed() / 1e9;
    state.SetIterationTime(s);
    times.push_back(s * 1e6);
}

void BM_TypeInSrcBox(benchmark::State &state)
{
    bench::MainWindow mw;
    Context &ctx = *mw.ctx;
    K7Qmain &w = *mw.w;
    const QByteArray bytes = Codec::encode(pageOfBytes(state.range(0)));
    const QString path = mw.writePage(bytes);
    {
        // The preview renders the page in the browser engine's processes on
        // the same cores: let it finish, so that keys are timed in the
        // steady state of an open page.
        QSignalSpy loaded(PreviewWindow(ctx, mw.windows)->srcbox1, &QWebEngineView::loadFinished);
        w.HtmFileOpen(path);
        loaded.wait(60000);
    }
    ColorTags(ctx, w.editor());               // F11: the whole page coloured
    w.activateWindow();
    waitActive(&w);
    SrcBox *box = w.editor();
    box->setFocus();
    const int mid = caretInMiddle(box->text());
    std::vector<double> times;
    times.reserve(1000);
    for (auto _ : state) {
        box->setSelStart(mid);
        typeTimed(state, box, times);
        state.PauseTiming();
        box->setSelStart(mid + 1);
        sendKey(box, Qt::Key_Backspace, QStringLiteral("\b"));
        QCoreApplication::processEvents();    // repaint outside the timing
        state.ResumeTiming();
    }
    reportKeys(state, times);
    state.counters["bytes"] = double(bytes.size());
}

// The bare control shown and focused, then the same keys as in ours at the
// same place.
void typeInBare(benchmark::State &state, QPlainTextEdit &edit)
{
    edit.resize(600, 400);
    edit.show();
    edit.activateWindow();
    waitActive(&edit);
    edit.setFocus();
    QTextCursor c = edit.textCursor();
    const int mid = caretInMiddle(edit.toPlainText());
    std::vector<double> times;
    times.reserve(1000);
    for (auto _ : state) {
        c.setPosition(mid);
        edit.setTextCursor(c);
        typeTimed(state, &edit, times);
        state.PauseTiming();
        sendKey(&edit, Qt::Key_Backspace, QStringLiteral("\b"));
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    reportKeys(state, times);
}

void BM_TypeInBarePlainTextEdit(benchmark::State &state)
{
    QPlainTextEdit edit;
    const QString text = pageOfBytes(state.range(0));
    edit.setPlainText(text);
    typeInBare(state, edit);
    state.counters["bytes"] = double(Codec::encode(text).size());
}


// The bare control again, its text coloured in the same runs as the
// colouring pass gives it: what the document's many format runs cost alone.
void BM_TypeInBareColoured(benchmark::State &state)
{
    QPlainTextEdit edit;
    const QString text = pageOfBytes(state.range(0));
    edit.setPlainText(text);
    {
        // The runs in CR LF positions; the document has one separator per break.
        const QString doc = edit.toPlainText();
        const TagRuns runs = ScanTagRuns(doc);
        QTextCharFormat tagFmt, strFmt;
        tagFmt.setForeground(QColor(0xFF, 0, 0));
        tagFmt.setFontFamilies({QStringLiteral("Courier New")});
        strFmt.setForeground(QColor(0, 0, 0x50));
        strFmt.setFontFamilies({QStringLiteral("MS UI Gothic")});
        QTextCursor c(edit.document());
        c.beginEditBlock();
        c.setPosition(0);
        c.setPosition(runs.textEnd, QTextCursor::KeepAnchor);
        c.setCharFormat(strFmt);
        for (const auto &r : runs.tags) {
            c.setPosition(r.first);
            c.setPosition(r.second, QTextCursor::KeepAnchor);
            c.setCharFormat(tagFmt);
        }
        c.endEditBlock();
    }
    typeInBare(state, edit);
}

// The steps of the key handler that read the editor, alone, at the caret in
// the middle of the page: they must not grow with the page.
// step 0 selection start, 1 caret rectangle, 2 the 129 characters before the
// caret, 3 the typing rule, 4 the change handler when the length equals the
// snapshot's (a net edit of zero characters).
void BM_KeyHandlerSteps(benchmark::State &state)
{
    bench::MainWindow mw;
    Context &ctx = *mw.ctx;
    K7Qmain &w = *mw.w;
    w.HtmFileOpen(mw.writePage(Codec::encode(pageOfBytes(state.range(0)))));
    ColorTags(ctx, w.editor());
    SrcBox *box = w.editor();
    const int mid = caretInMiddle(box->text());
    box->setSelStart(mid);
    const int step = int(state.range(1));
    for (auto _ : state) {
        switch (step) {
        case 0: benchmark::DoNotOptimize(box->selStart()); break;
        case 1: benchmark::DoNotOptimize(box->caretRectPx()); break;
        case 2: benchmark::DoNotOptimize(box->textBefore(mid, 129)); break;
        case 3: ApplyTypingRule(ctx, box, int('a')); break;
        default: w.SrcBoxChange(); break;
        }
    }
}
} // namespace

BENCHMARK(BM_TypeInSrcBox)->ArgName("bytes")->Arg(6 << 10)->Arg(1 << 20)->Arg(5 << 20)->UseManualTime()
    ->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_TypeInBarePlainTextEdit)->ArgName("bytes")->Arg(6 << 10)->Arg(1 << 20)->Arg(5 << 20)->UseManualTime()
    ->Unit(benchmark::kMicrosecond)->Iterations(1000);

BENCHMARK(BM_TypeInBareColoured)->ArgName("bytes")->Arg(6 << 10)->Arg(1 << 20)->Arg(5 << 20)->UseManualTime()
    ->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_KeyHandlerSteps)->ArgNames({"bytes", "step"})->ArgsProduct({{6 << 10, 5 << 20}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
