// Process entry: registers the automation class objects, then hands the
// command line to the application's main.
#include "KrComServer.h"
#include "KrMain.h"

int main(int argc, char** argv)
{
    InstallKrComServer();
    return KrMain(argc, argv);
}
