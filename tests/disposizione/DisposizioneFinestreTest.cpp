// The fine print of eight windows, read off the windows themselves: which control stands where
// (the tab and the frame around it, the control beside or below it), the caption it shows, the
// label beside or above it, and how a value typed into it is shown once the box is left.

#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "AggiungiScadenza.h"
#include "AnagraficaClienti.h"
#include "AnagraficaFornitori.h"
#include "DDTRicevuti/DDTRicevuti.h"
#include "FattureRicevute/FattureRicevute.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "OrdiniAFornitore/OrdiniAFornitore.h"
#include "OrdiniDaCliente/OrdiniDaCliente.h"
#include "Scadenzario.h"
#include "StatoOrdinativi.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <map>
#include <memory>

namespace {

enum class Cosa {
    Testo,          // the caption or text the control shows
    Etichetta,      // the label beside the control, or above it
    EtichettaSopra, // the label above the control
    Posto,          // "<tab>/<frame>" around the control ("-": neither; "nascosto": out of sight)
    ADestraDi,      // beside the named control, on its right
    ColonnaADestra, // in a column on the right of the named control
    Sotto,          // below the named control
    Digitato,       // what the box shows once the text typed into it is left ("Fg1.CAP": the
                    // grid's column on a new row)
};

struct Voce {
    const char* finestra;
    const char* controllo;
    Cosa cosa;
    const char* dato; // the expected text; the other control; the text typed
    const char* atteso = nullptr;
};

class Disposizione : public ProvaFinestre {
protected:
    void SetUp() override {
        ProvaFinestre::SetUp();
        form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) "
                         "VALUES (30, 'Bianchi Snc', 1, 0)");
    }

    // The window, built and brought to the state the table reads it in.
    std::unique_ptr<QWidget> finestra(const QString& nome) {
        const auto nuovo = [](FinestraRecord* f) {
            f->show();
            premi(*f, 0);
            return f;
        };
        if (nome == "OrdiniDaCliente")
            return std::unique_ptr<QWidget>(nuovo(new OrdiniDaCliente(objForm())));
        if (nome == "OrdiniAFornitore")
            return std::unique_ptr<QWidget>(nuovo(new OrdiniAFornitore(objForm())));
        if (nome == "FattureRicevute")
            return std::unique_ptr<QWidget>(nuovo(new FattureRicevute(objForm())));
        if (nome == "DDTRicevuti")
            return std::unique_ptr<QWidget>(nuovo(new DDTRicevuti(objForm())));
        if (nome == "AnagraficaClienti" || nome == "AnagraficaFornitori") {
            FinestraRecord* f = nome == "AnagraficaClienti"
                                    ? static_cast<FinestraRecord*>(new AnagraficaClienti(objForm()))
                                    : new AnagraficaFornitori(objForm());
            return std::unique_ptr<QWidget>(nuovo(f));
        }
        if (nome == "StatoOrdinativi") {
            auto* f = new StatoOrdinativi(objForm());
            f->show();
            return std::unique_ptr<QWidget>(f);
        }
        if (nome == "AggiungiScadenza") {
            auto* f = new AggiungiScadenza(objForm(), nullptr);
            f->TipoScadenzario = QStringLiteral("Attivo");
            f->show();
            return std::unique_ptr<QWidget>(f);
        }
        // The receivables of a customer with none, in edit mode.
        auto* f = new Scadenzario(objForm(), Scadenzario::profiloAttivo());
        f->ID = 30;
        objForm().RSxModifica(f, "SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID",
                              {{"ID", 30}});
        premi(*f, 1);
        return std::unique_ptr<QWidget>(f);
    }

    static QString testoDi(QWidget* w) {
        if (auto* g = qobject_cast<QGroupBox*>(w))
            return g->title();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->text();
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText();
        return "<" + QString::fromLatin1(w->metaObject()->className()) + ">";
    }

    // The label a layout places beside (or above) w: the label of its form row, or the label in
    // the grid cell on its left.
    static QLabel* etichettaNelLayout(QLayout* l, QWidget* w) {
        if (!l)
            return nullptr;
        if (auto* f = qobject_cast<QFormLayout*>(l))
            if (auto* e = qobject_cast<QLabel*>(f->labelForField(w)))
                return e;
        if (auto* g = qobject_cast<QGridLayout*>(l); g && g->indexOf(w) >= 0) {
            int r, c, rs, cs;
            g->getItemPosition(g->indexOf(w), &r, &c, &rs, &cs);
            if (QLayoutItem* i = c > 0 ? g->itemAtPosition(r, c - 1) : nullptr)
                if (auto* e = qobject_cast<QLabel*>(i->widget()))
                    return e;
        }
        for (int i = 0; i < l->count(); ++i)
            if (QLabel* e = etichettaNelLayout(l->itemAt(i)->layout(), w))
                return e;
        return nullptr;
    }
    static QLabel* etichettaDi(QWidget* w) {
        for (QWidget* a = w; a && a->parentWidget(); a = a->parentWidget())
            if (QLabel* e = etichettaNelLayout(a->parentWidget()->layout(), a))
                return e;
        return nullptr;
    }

    static QString postoDi(QWidget* w) {
        if (w->isHidden())
            return QStringLiteral("nascosto");
        QString scheda, cornice;
        for (QWidget* a = w->parentWidget(); a && !a->isWindow(); a = a->parentWidget()) {
            if (auto* g = qobject_cast<QGroupBox*>(a); g && cornice.isEmpty())
                cornice = g->objectName();
            if (auto* pila = qobject_cast<QStackedWidget*>(a->parentWidget()))
                if (auto* t = qobject_cast<QTabWidget*>(pila->parentWidget()))
                    scheda = t->tabText(t->indexOf(a));
        }
        QStringList p;
        for (const QString& s : {scheda, cornice})
            if (!s.isEmpty())
                p << s;
        return p.isEmpty() ? QStringLiteral("-") : p.join('/');
    }

    static QRect rettangolo(QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

    static QString digitato(QWidget& f, QWidget* w, const QString& testo) {
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->setFocus();
            c->lineEdit()->selectAll();
            QTest::keyClick(c, Qt::Key_Delete);
            QTest::keyClicks(c, testo);
            emit c->lineEdit()->editingFinished();
            return c->currentText();
        }
        auto* e = qobject_cast<QLineEdit*>(w);
        if (!e)
            return "<no box>";
        scrivi(f, qPrintable(e->objectName()), testo);
        return e->text();
    }

    // A new row of the grid's rows, and the text its column shows once typed into.
    static QString digitatoInCella(QWidget& f, const QString& griglia, const QString& colonna,
                                   const QString& testo) {
        auto* g = f.findChild<FlexGrid*>(griglia);
        auto* barra = f.findChild<ActiveBar*>(QStringLiteral("ActiveBar22"));
        if (!g || !barra)
            return "<no grid>";
        // The grid's tab in front, as the user brings it.
        for (QWidget* a = g; a && !a->isWindow(); a = a->parentWidget())
            if (auto* pila = qobject_cast<QStackedWidget*>(a->parentWidget()))
                if (auto* t = qobject_cast<QTabWidget*>(pila->parentWidget()))
                    t->setCurrentWidget(a);
        barra->Tools(0).trigger();
        scriviCella(g, g->Rows() - 1, colonna, testo);
        return cella(g, g->Rows() - 1, colonna);
    }
};

const Voce Voci[] = {
    // The customer order: the price list in "Parametri" of "Generale", beside the item notes'
    // flag; the head's labels above their boxes, the date and the number side by side over the
    // terms, the flags on the right.
    {"OrdiniDaCliente", "Text1", Cosa::EtichettaSopra, "Cliente"},
    {"OrdiniDaCliente", "Text1", Cosa::Posto, "-"},
    {"OrdiniDaCliente", "TextIDAnag", Cosa::Posto, "nascosto"},
    {"OrdiniDaCliente", "Text2", Cosa::Sotto, "Text1"},
    {"OrdiniDaCliente", "Cal2", Cosa::EtichettaSopra, "Documento del"},
    {"OrdiniDaCliente", "Text3", Cosa::EtichettaSopra, "Numero"},
    {"OrdiniDaCliente", "Text3", Cosa::ADestraDi, "Cal2"},
    {"OrdiniDaCliente", "Cal2", Cosa::ADestraDi, "Text1"},
    {"OrdiniDaCliente", "Text4", Cosa::EtichettaSopra, "Condizione di pagamento"},
    {"OrdiniDaCliente", "Text4", Cosa::Sotto, "Cal2"},
    {"OrdiniDaCliente", "Text4", Cosa::Posto, "-"},
    {"OrdiniDaCliente", "Check2", Cosa::Testo, "Chiudi Ordine"},
    {"OrdiniDaCliente", "Check2", Cosa::ColonnaADestra, "Text3"},
    {"OrdiniDaCliente", "Check2", Cosa::ColonnaADestra, "Text5"},
    {"OrdiniDaCliente", "Check3", Cosa::Testo, "In Evidenza"},
    {"OrdiniDaCliente", "Check3", Cosa::Sotto, "Check2"},
    {"OrdiniDaCliente", "Frame3", Cosa::Testo, "Parametri"},
    {"OrdiniDaCliente", "Frame3", Cosa::Posto, "Generale"},
    {"OrdiniDaCliente", "Text33", Cosa::Posto, "Generale/Frame3"},
    {"OrdiniDaCliente", "Text33", Cosa::Etichetta, "Codice Listino"},
    {"OrdiniDaCliente", "Command6", Cosa::Posto, "Generale/Frame3"},
    {"OrdiniDaCliente", "Text34", Cosa::Posto, "Generale/Frame3"},
    {"OrdiniDaCliente", "Check1", Cosa::Posto, "Generale/Frame3"},
    {"OrdiniDaCliente", "Check1", Cosa::Testo, "Stampa Note Articoli"},
    {"OrdiniDaCliente", "Text9", Cosa::Etichetta, "Nostro riferimento"},
    {"OrdiniDaCliente", "Text10", Cosa::Etichetta, "Vostro Riferimento"},
    {"OrdiniDaCliente", "Text36", Cosa::Posto, "Spese/Sconti"},
    {"OrdiniDaCliente", "Text36", Cosa::Etichetta, "Acconto"},
    {"OrdiniDaCliente", "Text36", Cosa::Digitato, "5", "€ 05,00"},
    {"OrdiniDaCliente", "Frame2", Cosa::Testo, "Sconto Cassa"},
    {"OrdiniDaCliente", "Text38", Cosa::Posto, "Spese/Sconti/Frame2"},
    {"OrdiniDaCliente", "Text38", Cosa::Digitato, "5", "% 05,00"},
    {"OrdiniDaCliente", "Text39", Cosa::Posto, "Spese/Sconti/Frame2"},
    {"OrdiniDaCliente", "Frame4", Cosa::Testo, "Agente di vendita"},
    {"OrdiniDaCliente", "Text42", Cosa::Posto, "Spese/Sconti/Frame4"},
    {"OrdiniDaCliente", "Combo1", Cosa::Etichetta, "Porto"},
    {"OrdiniDaCliente", "Combo1", Cosa::Posto, "Trasporto"},
    {"OrdiniDaCliente", "Cal4", Cosa::Etichetta, "Data prevista consegna"},
    {"OrdiniDaCliente", "Frame1", Cosa::Testo, "Indirizzo di spedizione merce specifico"},
    {"OrdiniDaCliente", "Text28", Cosa::Posto, "Indirizzi/Frame1"},
    // The supplier order: the customer order's head and "Parametri", four tabs.
    {"OrdiniAFornitore", "Text1", Cosa::EtichettaSopra, "Fornitore"},
    {"OrdiniAFornitore", "Text3", Cosa::ADestraDi, "Cal2"},
    {"OrdiniAFornitore", "Text4", Cosa::Sotto, "Cal2"},
    {"OrdiniAFornitore", "Check2", Cosa::Testo, "Chiudi Ordine"},
    {"OrdiniAFornitore", "Check2", Cosa::ColonnaADestra, "Text5"},
    {"OrdiniAFornitore", "Text33", Cosa::Posto, "Generale/Frame3"},
    {"OrdiniAFornitore", "Check1", Cosa::Posto, "Generale/Frame3"},
    {"OrdiniAFornitore", "Frame3", Cosa::Testo, "Parametri"},
    {"OrdiniAFornitore", "Text12", Cosa::Posto, "Spese"},
    {"OrdiniAFornitore", "Text13", Cosa::Digitato, "5", "€ 05,00"},
    // The received documents: the advance and the shipping costs on "Spese", codes typed into
    // the carriage and transport boxes stay as typed.
    {"FattureRicevute", "Text36", Cosa::Posto, "Spese"},
    {"FattureRicevute", "Text36", Cosa::Etichetta, "Acconto"},
    {"FattureRicevute", "Text36", Cosa::Digitato, "5", "€ 05,00"},
    {"FattureRicevute", "Text37", Cosa::Posto, "Spese"},
    {"FattureRicevute", "Text37", Cosa::Etichetta, "Spese di trasporto"},
    {"FattureRicevute", "Text37", Cosa::Digitato, "abc", "€ 00,00"},
    {"FattureRicevute", "Frame2", Cosa::Testo, "Parametri"},
    {"FattureRicevute", "Text33", Cosa::Posto, "Generale/Frame2"},
    {"FattureRicevute", "Combo1", Cosa::Posto, "Trasporto"},
    {"FattureRicevute", "Combo1", Cosa::Digitato, "02", "02"},
    {"FattureRicevute", "Combo2", Cosa::Digitato, "9", "9"},
    {"FattureRicevute", "Text4", Cosa::Posto, "-"},
    {"FattureRicevute", "TextIDAnag", Cosa::Posto, "nascosto"},
    {"DDTRicevuti", "Combo1", Cosa::Digitato, "01", "01"},
    {"DDTRicevuti", "Combo2", Cosa::Digitato, "03", "03"},
    {"DDTRicevuti", "Check2", Cosa::Testo, "Chiudi DDT"},
    {"DDTRicevuti", "Text12", Cosa::Posto, "Spese"},
    // The supplier order proposal: the item in its frame, the preferred supplier outside the
    // frames, the item's specifications in theirs.
    {"StatoOrdinativi", "Frame1", Cosa::Testo, "Articolo"},
    {"StatoOrdinativi", "Text2", Cosa::Posto, "Frame1"},
    {"StatoOrdinativi", "Text2", Cosa::Etichetta, "Codice Articolo"},
    {"StatoOrdinativi", "Command2", Cosa::Posto, "Frame1"},
    {"StatoOrdinativi", "Check2", Cosa::Posto, "Frame1"},
    {"StatoOrdinativi", "Check2", Cosa::Testo, "Distinta base articolo"},
    {"StatoOrdinativi", "Text21", Cosa::Posto, "-"},
    {"StatoOrdinativi", "Text21", Cosa::Etichetta, "Fornitore preferenziale"},
    {"StatoOrdinativi", "Text20", Cosa::Posto, "-"},
    {"StatoOrdinativi", "Frame6", Cosa::Testo, "Specifiche articolo"},
    {"StatoOrdinativi", "Text3", Cosa::Posto, "Frame6"},
    {"StatoOrdinativi", "Text3", Cosa::Etichetta, "Categoria merceologica"},
    {"StatoOrdinativi", "Text26", Cosa::Posto, "Frame6"},
    {"StatoOrdinativi", "Text26", Cosa::Etichetta, "Famiglia"},
    {"StatoOrdinativi", "Text24", Cosa::Posto, "Frame6"},
    {"StatoOrdinativi", "Text24", Cosa::Etichetta, "Classe articolo"},
    {"StatoOrdinativi", "Text28", Cosa::Posto, "Frame6"},
    {"StatoOrdinativi", "Text28", Cosa::Etichetta, "Natura articolo"},
    {"StatoOrdinativi", "Text29", Cosa::Posto, "Frame6"},
    // Amounts with two whole digits at least, as every amount box shows them.
    {"AggiungiScadenza", "Text1", Cosa::Etichetta, "Importo Dare"},
    {"AggiungiScadenza", "Text1", Cosa::Digitato, "5", "€ 05,00"},
    {"AggiungiScadenza", "Text2", Cosa::Digitato, "12,5", "€ 12,50"},
    {"AggiungiScadenza", "Text2", Cosa::Digitato, "xyz", "€ 00,00"},
    {"ScadenzarioAttivo", "Text5", Cosa::Digitato, "5", "€ 05,00"},
    {"ScadenzarioAttivo", "Text4", Cosa::Testo, "€ 00,00"},
    {"ScadenzarioAttivo", "Text2", Cosa::Testo, "€ 00,00"},
    // The bank grids: the customer's postcode takes 50 characters, the supplier's any number.
    {"AnagraficaClienti", "Fg1.CAP", Cosa::Digitato,
     "12345678901234567890123456789012345678901234567890123456789",
     "12345678901234567890123456789012345678901234567890"},
    {"AnagraficaFornitori", "Fg1.CAP", Cosa::Digitato,
     "12345678901234567890123456789012345678901234567890123456789",
     "12345678901234567890123456789012345678901234567890123456789"},
};

TEST_P(Disposizione, OgniControlloComeLoDescriveLaSuaFinestra) {
    RisposteProva risposte;
    std::map<QString, std::unique_ptr<QWidget>> finestre;
    for (const Voce& v : Voci) {
        const QString nome = QString::fromLatin1(v.finestra);
        SCOPED_TRACE(std::string(v.finestra) + " " + v.controllo + " " + std::to_string(int(v.cosa)) + " " +
                     v.dato);
        std::unique_ptr<QWidget>& f = finestre[nome];
        if (!f) {
            f = finestra(nome);
            f->resize(1024, 700);
            QCoreApplication::processEvents();
        }
        const QString controllo = QString::fromLatin1(v.controllo);
        const QString dato = QString::fromUtf8(v.dato);
        if (v.cosa == Cosa::Digitato && controllo.contains('.')) {
            const QStringList parti = controllo.split('.');
            EXPECT_EQ(digitatoInCella(*f, parti[0], parti[1], dato), QString::fromUtf8(v.atteso));
            continue;
        }
        QWidget* w = f->findChild<QWidget*>(controllo);
        ASSERT_NE(w, nullptr);
        switch (v.cosa) {
        case Cosa::Testo:
            EXPECT_EQ(testoDi(w), dato);
            break;
        case Cosa::Etichetta:
        case Cosa::EtichettaSopra: {
            QLabel* e = etichettaDi(w);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->text(), dato);
            if (v.cosa == Cosa::EtichettaSopra)
                EXPECT_LE(rettangolo(e).bottom(), rettangolo(w).top()) << "the label above its box";
            break;
        }
        case Cosa::Posto:
            EXPECT_EQ(postoDi(w), dato);
            break;
        case Cosa::ADestraDi:
        case Cosa::ColonnaADestra:
        case Cosa::Sotto: {
            QWidget* altro = f->findChild<QWidget*>(dato);
            ASSERT_NE(altro, nullptr);
            const QRect a = rettangolo(w), b = rettangolo(altro);
            if (v.cosa == Cosa::ADestraDi || v.cosa == Cosa::ColonnaADestra) {
                EXPECT_GE(a.left(), b.right());
                if (v.cosa == Cosa::ADestraDi)
                    EXPECT_TRUE(a.top() <= b.bottom() && b.top() <= a.bottom()) << "at the same height";
            } else {
                EXPECT_GE(a.top(), b.bottom());
                EXPECT_TRUE(a.left() <= b.right() && b.left() <= a.right()) << "in the same column";
            }
            break;
        }
        case Cosa::Digitato:
            EXPECT_EQ(digitato(*f, w, dato), QString::fromUtf8(v.atteso));
            break;
        }
    }
    // Whatever the windows asked on the way (none is expected) is shown here.
    for (const Messaggi::Richiesta& r : risposte.richieste)
        ADD_FAILURE() << r.titolo.toStdString() << ": " << r.testo.toStdString();
}

INSTANTIATE_TEST_SUITE_P(disposizione, Disposizione, ::testing::ValuesIn(motoriProva()), nomeMotore);

} // namespace
