// A window for tests on a Wayland compositor: one text field holding the focus, under the app
// id given as the first argument. It prints "key <sequence>" for every key press with a
// modifier and "text <contents>" whenever the field's text changes, one line each, so that a
// test sees what reached it.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstdio>

namespace {

class ProbeField : public QLineEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            const QKeySequence keys(event->modifiers() | Qt::Key(event->key()));
            std::printf("key %s\n", qPrintable(keys.toString(QKeySequence::PortableText)));
            std::fflush(stdout);
        }
        QLineEdit::keyPressEvent(event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(argc > 1 ? QString::fromUtf8(argv[1])
                                                 : QStringLiteral("org.brimwell.Probe"));
    ProbeField field;
    QObject::connect(&field, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("text %s\n", qPrintable(text));
        std::fflush(stdout);
    });
    field.resize(400, 60);
    field.show();
    field.setFocus();
    return app.exec();
}
