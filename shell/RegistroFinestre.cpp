#include "RegistroFinestre.h"

#include "ErroreTrappola.h"

#include <QHash>
#include <QPointer>

namespace RegistroFinestre {

namespace {
QHash<QString, Fabbrica>& fabbriche() {
    static QHash<QString, Fabbrica> f;
    return f;
}
QStringList& nomiRegistrati() {
    static QStringList n;
    return n;
}
QHash<QString, QPointer<QWidget>>& istanze() {
    static QHash<QString, QPointer<QWidget>> i;
    return i;
}
QString chiave(const QString& nome) {
    return nome.toLower();
}
} // namespace

void registra(const QString& nome, Fabbrica f) {
    if (!fabbriche().contains(chiave(nome)))
        nomiRegistrati().append(nome);
    fabbriche().insert(chiave(nome), std::move(f));
}

QStringList nomi() {
    return nomiRegistrati();
}

bool registrata(const QString& nome) {
    return fabbriche().contains(chiave(nome));
}

QWidget* aperta(const QString& nome) {
    return istanze().value(chiave(nome)).data();
}

QWidget* finestra(const QString& nome) {
    if (QWidget* w = aperta(nome))
        return w;
    const auto it = fabbriche().constFind(chiave(nome));
    if (it == fabbriche().cend() || !*it)
        return nullptr;
    // A window opens whole or not at all: one whose load failed (its own traps told why) is
    // dropped, and the next reference builds it afresh.
    const quint64 errori = ErroreTrappola::trappati();
    QWidget* w = (*it)();
    if (w && ErroreTrappola::trappati() != errori) {
        delete w;
        return nullptr;
    }
    if (w) {
        // A closed window is destroyed, so the next reference starts afresh.
        w->setAttribute(Qt::WA_DeleteOnClose);
        istanze().insert(chiave(nome), w);
    }
    return w;
}

void azzera() {
    for (const QPointer<QWidget>& w : std::as_const(istanze()))
        delete w.data();
    istanze().clear();
    fabbriche().clear();
    nomiRegistrati().clear();
}

} // namespace RegistroFinestre
