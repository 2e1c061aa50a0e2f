/*
 * Builds the "Operazioni differite" print window and turns its choices into one print run. Combo1
 * picks a document kind from Tipi, and each change refills Combo2 with that kind's layouts. On
 * preview, anteprima checks the number range and the layout. It then builds an INSERT…SELECT with
 * bound values that fills the connection's Report_IdFatture list. Last, it prints the chosen
 * layout with no formula of its own, so the list alone decides which documents appear.
 * tipoDocumento and cartella both read the same Tipi entry through Combo1's index.
 */
#include "OperazioniDifferite.h"

#include "CasellaData.h"
#include "CodeLookupField.h"
#include "DocumentiVendita.h"
#include "Messaggi.h"
#include "QN7Form.h"
#include "RicercheStampa.h"
#include "RigheTemporanee.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// One kind of Combo1: the caption shown, the VEN_Head.TipoDocumento value, and the layout folder
// under Rpt\Fincati. Kinds 4 and 22 share FattureEmesse, so they offer the same layouts.
struct Tipo {
    const char* caption;
    int tipo;
    const char* cartella;
};
// The array order is Combo1's order: entry i is the kind of combo index i.
constexpr Tipo Tipi[] = {
    {"Fatture a Cliente", 4, "FattureEmesse"},
    {"Fatture Accompagnatorie", 22, "FattureEmesse"},
    {"DDT Emessi", 3, "DDTEmessi"},
};

const QString Caption = QStringLiteral("Operazioni differite");

} // namespace

OperazioniDifferite::OperazioniDifferite(QN7Form& form, QWidget* parent)
    : FinestraStampa(QStringLiteral("OperazioniDifferite"), Caption, false, parent), m_form(form) {
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    riga(QStringLiteral("Tipo documento"), Combo1);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    riga(QStringLiteral("Fincato di stampa"), Combo2);
    Cal1 = casellaData(QStringLiteral("Cal1"), QStringLiteral("Da data documento"));
    Cal2 = casellaData(QStringLiteral("Cal2"), QStringLiteral("A data documento"));

    // The number boxes take a document of the kind, of any date and customer.
    const auto numero = [this](const char* etichetta, const char* box, const char* pulsante) {
        // Only the code box is kept. The description name is empty, so the box holds just a
        // document number.
        CodeLookupField* c =
            ricerca(QString::fromUtf8(etichetta), QString::fromLatin1(box), QString::fromLatin1(pulsante), {});
        connect(c, &CodeLookupField::ricercaRichiesta, this, [this, c, pulsante] {
            trappola(QString::fromLatin1(pulsante) + QStringLiteral("_Click"), [this, c] {
                // The kind is bound when the button is clicked, so the list follows whatever kind
                // Combo1 shows at that moment. The combo text serves as the title, and
                // NumeroDocumento is the value copied back.
                c->apriRicerca(
                    Combo1->currentText(),
                    QStringLiteral("SELECT TAB_Anagrafiche.RagioneSociale,VEN_Head.DataDocumento,VEN_Head.NumeroDocumento,"
                                   "VEN_Head.TipoDocumento,VEN_Head.IdDoc,VEN_Head.Commento FROM VEN_Head LEFT OUTER "
                                   "JOIN TAB_Anagrafiche ON VEN_Head.IdAnagrafica = TAB_Anagrafiche.IdAnagrafica WHERE "
                                   "VEN_Head.TipoDocumento = :Tipo ORDER BY VEN_Head.DataDocumento DESC, "
                                   "VEN_Head.NumeroDocumento DESC"),
                    QStringLiteral("RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,IDDoc,Commento"),
                    QStringLiteral("NumeroDocumento"), {{QStringLiteral("Tipo"), tipoDocumento()}});
            });
        });
        return c->codice();
    };
    Text2 = numero("Dal documento numero", "Text2", "Command2");
    Text3 = numero("Al documento numero", "Text3", "Command3");

    // The customer's key sits in the hidden TextIDAnag and the name in Text1. anteprima filters by
    // the key only while the name is not empty.
    CodeLookupField* cliente = ricerca(QStringLiteral("Cliente"), QStringLiteral("TextIDAnag"),
                                       QStringLiteral("Command1"), QStringLiteral("Text1"));
    TextIDAnag = cliente->codice();
    TextIDAnag->hide();
    Text1 = cliente->descrizione();
    // The lookup's own backspace handling is off; the backspace handler set just below replaces
    // it.
    cliente->impostaBackspace(false);
    cliente->impostaDescrizione(RicercheStampa::nomeParte(m_form));
    connect(cliente, &CodeLookupField::ricercaRichiesta, this, [this, cliente] {
        trappola(QStringLiteral("Command1_Click"), [cliente] { RicercheStampa::apri(cliente, RicercheStampa::Clienti); });
    });
    // The name goes; the key stays, unused while the name is empty.
    backspace(Text1, [this] { Text1->clear(); });

    CodeLookupField* articolo =
        ricerca(QStringLiteral("Codice Articolo"), QStringLiteral("Text4"), QStringLiteral("Command4"), {});
    Text4 = articolo->codice();
    connect(articolo, &CodeLookupField::ricercaRichiesta, this, [this, articolo] {
        trappola(QStringLiteral("Command4_Click"), [articolo] { RicercheStampa::apri(articolo, RicercheStampa::Articoli); });
    });

    // Connected before Form_Load on purpose. The first addItem on the empty combo moves the index
    // from -1 to 0, which emits the signal and fills Combo2. The later setCurrentIndex(0) then
    // changes nothing.
    connect(Combo1, &QComboBox::currentIndexChanged, this,
            [this] { trappola(QStringLiteral("Combo1_Click"), [this] { Combo1_Click(); }); });
    // The date range defaults to 1 January of today's year through today.
    trappola(QStringLiteral("Form_Load"), [this] {
        for (const Tipo& t : Tipi)
            Combo1->addItem(QString::fromUtf8(t.caption));
        Combo1->setCurrentIndex(0);
        const QDate oggi = SelezioneStampa::oggi();
        Cal1->impostaValore(QDate(oggi.year(), 1, 1));
        Cal2->impostaValore(oggi);
    });
}

int OperazioniDifferite::tipoDocumento() const {
    // The clamp keeps the read inside Tipi. An empty combo (index -1) maps to entry 0, which is
    // kind 4.
    return Tipi[std::clamp(Combo1->currentIndex(), 0, int(std::size(Tipi)) - 1)].tipo;
}

QString OperazioniDifferite::cartella() const {
    return QString::fromLatin1(Tipi[std::clamp(Combo1->currentIndex(), 0, int(std::size(Tipi)) - 1)].cartella);
}

void OperazioniDifferite::Combo1_Click() {
    Combo2->clear();
    // With no layout in the folder, the index is -1 and the text is empty, which anteprima
    // refuses.
    Combo2->addItems(DocumentiVendita::fincati(cartella()));
    Combo2->setCurrentIndex(Combo2->count() > 0 ? 0 : -1);
}

void OperazioniDifferite::anteprima() {
    // The number range needs both ends or neither. With only the first end typed, a warning is
    // shown and nothing is printed.
    const bool dal = !Text2->text().isEmpty();
    const bool al = !Text3->text().isEmpty();
    if (dal != al) {
        Messaggi::avviso(QStringLiteral("Inserire entrambi gli estremi per il Numero Documento"), Caption);
        return;
    }
    if (Combo2->currentText().isEmpty()) {
        Messaggi::avviso(QStringLiteral("Nessun fincato di stampa disponibile"), Caption);
        return;
    }
    QString sql = QStringLiteral("INSERT INTO Report_IdFatture (IDDoc) SELECT VEN_Head.IDDoc FROM VEN_Head "
                                 "WHERE VEN_Head.TipoDocumento = :Tipo AND VEN_Head.DataDocumento >= :Dal AND "
                                 "VEN_Head.DataDocumento <= :Al");
    // Both dates are included. They are bound as the boxes' values.
    Parametri p{{QStringLiteral("Tipo"), tipoDocumento()},
                {QStringLiteral("Dal"), Cal1->valore()},
                {QStringLiteral("Al"), Cal2->valore()}};
    if (dal) {
        sql += QStringLiteral(" AND VEN_Head.NumeroDocumento >= :DalNumero AND VEN_Head.NumeroDocumento <= :AlNumero");
        // The numbers are bound as the boxes' text, as typed.
        p.insert(QStringLiteral("DalNumero"), Text2->text());
        p.insert(QStringLiteral("AlNumero"), Text3->text());
    }
    if (!Text1->text().isEmpty()) {
        sql += QStringLiteral(" AND VEN_Head.IDAnagrafica = :IDAnagrafica");
        // Single quotes are stripped from the key before it is turned into an integer.
        p.insert(QStringLiteral("IDAnagrafica"), QString(TextIDAnag->text()).remove(QLatin1Char('\'')).toLongLong());
    }
    // Only the documents with at least one row of the item.
    if (!Text4->text().isEmpty()) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM VEN_Rows WHERE VEN_Rows.IDDoc = VEN_Head.IDDoc AND "
                              "VEN_Rows.CodArt = :CodArt)");
        p.insert(QStringLiteral("CodArt"), Text4->text());
    }
    // Written again, on a form of its own, when the connection's session is replaced before the print
    // reads the list.
    const ParametriConnessione conn = m_form.parametri();
    // The refill deletes the whole list before inserting, so a second preview does not add to the
    // rows of the first.
    RigheTemporanee::riempi(conn, {QStringLiteral("Report_IdFatture")}, [conn, sql, p] {
        QN7Form f;
        f.impostaParametri(conn);
        f.EseguiQuery(QStringLiteral("DELETE FROM Report_IdFatture"));
        f.EseguiQuery(sql, p);
    });
    // The path is \Rpt\Fincati\<folder>\<layout>, and the title is "Stampa differita " plus the
    // kind's caption. The formula and the criterion stay empty because Report_IdFatture already
    // holds the selection.
    stampa({QStringLiteral("\\Rpt\\Fincati\\") + cartella() + QStringLiteral("\\") + Combo2->currentText(),
            QStringLiteral("Stampa differita ") + Combo1->currentText(), QString(), QString()});
}
