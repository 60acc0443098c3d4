// Process entry: the automation server's entry handles the registration
// switches, registers the automation class objects, then hands the command
// line to the application's main.
#include "KrCOMModule.h"
#include "KrMain.h"

int main(int argc, char** argv)
{
    return KrComRunServer(argc, argv, &KrMain);
}
