// Start-up of the plexor program; the application object does the work.
#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    return 0;
}
