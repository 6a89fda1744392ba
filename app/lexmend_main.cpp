#include "app/display_check.h"
#include "platform/SafeWrite.h"
#include "dictedit/LexmendApp.h"

int main(int argc, char **argv)
{
    SafeWrite::ignoreFileSizeSignal();
    if (!quillonHaveDisplay("Lexmend"))
        return 1;
    return runLexmend(argc, argv);
}
