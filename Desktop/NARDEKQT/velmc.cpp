// Process entry: hands the command line to the application's main.
#include "KrMain.h"

int main(int argc, char** argv)
{
    return KrMain(argc, argv);
}
