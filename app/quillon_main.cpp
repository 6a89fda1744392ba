#include "app/display_check.h"
#include "platform/SafeWrite.h"
#include "shell/QuillonApp.h"

int main(int argc, char **argv)
{
    SafeWrite::ignoreFileSizeSignal();
    if (!quillonHaveDisplay("Quillon"))
        return 1;
    return runQuillon(argc, argv);
}
