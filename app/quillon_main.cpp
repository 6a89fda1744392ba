/*
 * Starts the page editor: an answered information option exits with 0, a missing display with 1,
 * otherwise with runQuillon's result.
 */
#include "app/display_check.h"
#include "app/info_options.h"
#include "platform/SafeWrite.h"
#include "platform/StartupTrace.h"
#include "shell/QuillonApp.h"

static const char kHelp[] =
    "使い方: quillon [ページ]\n"
    "HTML ページを編集します。名前が .htm または html で終わるページを\n"
    "指定すると、そのページを開きます。\n"
    "\n"
    "  --help     この説明を表示して終了します\n"
    "  --version  バージョンを表示して終了します\n"
    "\n"
    "詳しくは man quillon を見てください。\n";

int main(int argc, char **argv)
{
    startupMark("main");
    SafeWrite::ignoreFileSizeSignal();
    if (quillonInfoOption(argc, argv, "quillon", kHelp))
        return 0;
    if (!quillonHaveDisplay("Quillon"))
        return 1;
    // Qt reads QT_QPA_PLATFORM when the application object is made, so a later call would have no
    // effect.
    quillonPreferX11();
    quillonInputMethodKeysInOrder();
    return runQuillon(argc, argv);
}
