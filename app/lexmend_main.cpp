/*
 * Starts the dictionary editor once the command line and display checks let it through;
 * runLexmend's result becomes the exit status.
 */
#include "app/display_check.h"
#include "app/info_options.h"
#include "platform/SafeWrite.h"
#include "dictedit/LexmendApp.h"

static const char kHelp[] =
    "使い方: lexmend\n"
    "Quillon の入力支援辞書（辞書1～辞書5）を編集します。\n"
    "\n"
    "  --help     この説明を表示して終了します\n"
    "  --version  バージョンを表示して終了します\n"
    "\n"
    "詳しくは man lexmend を見てください。\n";

int main(int argc, char **argv)
{
    SafeWrite::ignoreFileSizeSignal();
    if (quillonInfoOption(argc, argv, "lexmend", kHelp))
        return 0;
    if (!quillonHaveDisplay("Lexmend"))
        return 1;
    // Changes the environment, so it has to come before runLexmend brings up Qt.
    quillonInputMethodKeysInOrder();
    return runLexmend(argc, argv);
}
