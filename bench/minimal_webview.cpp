// The smallest Qt WebEngine window: one view that loads the page named on the command line.
// The plexor start-up benchmark (plexor_startup.sh) runs it beside plexor on the same page,
// so that the difference shows what plexor adds to the web engine: the local server, the
// settings and version checks, the main frame and its page window.
//
// Prints "ready" on standard output once the first page has loaded, then stays open until
// it is ended.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: minimal_webview URL\n");
        return 2;
    }
    QWebEngineView view;
    bool reported = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&reported](bool ok) {
        if (!ok || reported)
            return;
        reported = true;
        std::printf("ready\n");
        std::fflush(stdout);
    });
    view.resize(1024, 720);
    view.show();
    view.load(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
    return QApplication::exec();
}
