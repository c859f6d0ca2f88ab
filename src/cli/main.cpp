// tarvik-cli: the display's settings from the command line, without a window.
#include "cli/run_cli.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        in.close();
    }
    return cli::runCliMain(application.arguments(), cli::CliIo{out, err, &in});
}
