/*
 * Hands the process's arguments to OrlixMain and returns its exit code.
 */
#include "app/OrlixMain.h"

int main(int argc, char* argv[])
{
    return OrlixMain(argc, argv);
}
