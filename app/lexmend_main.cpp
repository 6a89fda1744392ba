#include "app/display_check.h"
#include "dictedit/LexmendApp.h"

int main(int argc, char **argv)
{
    if (!quillonHaveDisplay("Lexmend"))
        return 1;
    return runLexmend(argc, argv);
}
