#include "app/display_check.h"
#include "shell/QuillonApp.h"

int main(int argc, char **argv)
{
    if (!quillonHaveDisplay("Quillon"))
        return 1;
    return runQuillon(argc, argv);
}
