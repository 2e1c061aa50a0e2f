#include "Caselle.h"

#include "FlexGrid.h"
#include "Messaggi.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QValidator>

namespace Caselle {

namespace {

const char* const ProprietaLimite = "limiteTesto";
const char* const ProprietaRifiuto = "testoRifiutato";

// The validator of a limited box: it lets the text grow up to the limit, or up to the length of
// the text last set by code when that was longer; an emptied box takes the limit again.
class Limite : public QValidator {
public:
    Limite(QLineEdit* casella, int massimo)
        : QValidator(casella), m_casella(casella), m_massimo(massimo),
          m_consentito(std::max(massimo, int(casella->text().size()))) {
        connect(casella, &QLineEdit::textChanged, this, [this](const QString& t) {
            if (t.isEmpty())
                m_consentito = m_massimo;
        });
    }
    State validate(QString& testo, int& posizione) const override {
        // The box validates a text set by code too: with no typing to undo it is taken whole.
        if (!m_casella->isUndoAvailable()) {
            m_consentito = std::max(m_massimo, int(testo.size()));
            return Acceptable;
        }
        const int eccesso = int(testo.size()) - m_consentito;
        if (eccesso <= 0)
            return Acceptable;
        // Only what was just inserted, before the cursor, is dropped.
        const int da = std::max(0, posizione - eccesso);
        testo.remove(da, posizione - da);
        posizione = da;
        if (testo.size() > m_consentito)
            testo.truncate(m_consentito);
        return Acceptable;
    }

private:
    QLineEdit* m_casella;
    int m_massimo;
    mutable int m_consentito;
};

// Dark text on a neutral background for a box that only shows its value: a read-only box, or a
// record's box while the window is not editing it (marked "inputField" for edit mode), in every
// state; a box that becomes editable again takes the application's colours back.
void applicaStile(QLineEdit* casella) {
    const QPalette app = QApplication::palette(casella);
    QPalette p = casella->palette();
    if (casella->isReadOnly() || casella->property("inputField").toBool()) {
        const QColor testo = app.color(QPalette::Active, QPalette::Text);
        const QColor fondo = app.color(QPalette::Active, QPalette::Window);
        for (auto gruppo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // A colour a window gave the box itself (a green or red figure) stays.
            if (p.color(QPalette::Active, QPalette::Text) == testo)
                p.setColor(gruppo, QPalette::Text, testo);
            p.setColor(gruppo, QPalette::Base, fondo);
        }
        casella->setProperty("stileSolaLettura", true);
    } else if (casella->property("stileSolaLettura").toBool()) {
        for (auto gruppo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(gruppo, QPalette::Base, app.color(gruppo, QPalette::Base));
            if (p.color(QPalette::Active, QPalette::Text) == app.color(QPalette::Active, QPalette::Text))
                p.setColor(gruppo, QPalette::Text, app.color(gruppo, QPalette::Text));
        }
        casella->setProperty("stileSolaLettura", false);
    } else {
        return;
    }
    casella->setPalette(p);
}

class StileSolaLettura : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Polish || e->type() == QEvent::ReadOnlyChange) {
            if (auto* casella = qobject_cast<QLineEdit*>(o))
                applicaStile(casella);
        }
        return false;
    }
};

} // namespace

void impostaTesto(QLineEdit* casella, const QString& testo) {
    if (casella->isModified() || casella->text() != testo)
        casella->setText(testo);
}

void ripristinaTesto(QLineEdit* casella) {
    while (casella->isUndoAvailable())
        casella->undo();
}

NumeroDigitato numeroDigitato(QLineEdit* casella, const QString& titolo) {
    const QString testo = casella->text();
    if (!FlexGrid::numeroFuoriMisura(testo))
        return {FlexGrid::numero(testo), false};
    ripristinaTesto(casella);
    segnaRifiuto(casella);
    Messaggi::mostra(
        {Messaggi::Tipo::Box, titolo,
         QStringLiteral("Il numero %1 non può essere inserito: inserire un numero compreso tra %2")
             .arg(testo.trimmed(), FlexGrid::testoLimiteNumeri()),
         QStringLiteral("Valore non valido")});
    casella->setFocus(Qt::OtherFocusReason);
    return {std::nullopt, true};
}

void segnaRifiuto(QLineEdit* casella) {
    casella->setProperty(ProprietaRifiuto, true);
}

bool rifiutoSegnato(QLineEdit* casella) {
    const bool r = casella->property(ProprietaRifiuto).toBool();
    if (r)
        casella->setProperty(ProprietaRifiuto, false);
    return r;
}

void limitaTesto(QLineEdit* casella, int massimo) {
    if (auto* vecchio = dynamic_cast<Limite*>(const_cast<QValidator*>(casella->validator()))) {
        casella->setValidator(nullptr);
        delete vecchio;
    }
    casella->setProperty(ProprietaLimite, massimo > 0 ? massimo : 0);
    if (massimo > 0)
        casella->setValidator(new Limite(casella, massimo));
}

int limiteTesto(const QLineEdit* casella) {
    return casella->property(ProprietaLimite).toInt();
}

void installaStileSolaLettura(QApplication& app) {
    static QPointer<StileSolaLettura> filtro;
    if (filtro)
        return;
    filtro = new StileSolaLettura(&app);
    app.installEventFilter(filtro);
}

} // namespace Caselle
