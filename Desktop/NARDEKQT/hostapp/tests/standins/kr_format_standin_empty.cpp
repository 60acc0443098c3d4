// A library without any entry point of a format module.
extern "C" __attribute__((visibility("default"))) int KrStandInNothing()
{
    return 0;
}
