/*
 * Drives the master-data record windows (VAT rates, units, transport reasons, accounts, accounting
 * reasons, warehouses, carriers, banks) through their toolbar against a test database. The fixture
 * hooks the list-refresh and open-address callbacks so each test can count refreshes and collect
 * guide URLs. Tools are pressed by number: 0 new, 1 edit, 2 delete, 3 save, 4 cancel, 7 and 8
 * previous and next, 9 the guide. A RisposteProva in scope records the message requests shown and
 * answers them from the list it was given. Results are read back with SQL through valore.
 */
#include "AmbienteProva.h"

#include "AliquoteIVA.h"
#include "AnagraficaBanche.h"
#include "AnagraficaVettori.h"
#include "CausaliContabili.h"
#include "Depositi.h"
#include "Modulo.h"
#include "PianoDeiConti.h"
#include "RuoliAnagrafica.h"
#include "TabelleCodici.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

using Fabbrica = std::function<FinestraRecord*(QN7Form&)>;

// Lets one case table hold windows of different types; the caller owns the window returned, as the
// unique_ptr in the loops shows.
template <class T> Fabbrica fabbrica() {
    return [](QN7Form& f) { return new T(f); };
}

class ProvaTabelle : public ProvaDatabase {
protected:
    // The hooks are installed after the base setup, so every window built in a test reports list
    // refreshes into aggiornamenti and guide addresses into guide instead of opening them.
    void SetUp() override {
        ProvaDatabase::SetUp();
        FinestraRecord::impostaAggiornamentoLista([this] { ++aggiornamenti; });
        Modulo::impostaApriIndirizzo([this](const QUrl& u) { guide << u; });
    }
    // The hooks capture this, so they are cleared before the fixture goes away and before the base
    // teardown.
    void TearDown() override {
        FinestraRecord::impostaAggiornamentoLista({});
        Modulo::impostaApriIndirizzo({});
        ProvaDatabase::TearDown();
    }

    // Runs a statement with named parameters on the test form's connection.
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // The column V of the first row ("" for none or NULL).
    QString valore(const QString& s, const Parametri& p = {}) { return form.GetTesto(s, "V", p); }
    // Triggers the toolbar tool with this number as a click would.
    static void premi(FinestraRecord& f, int id) { f.ActiveBar21->Tools(id).trigger(); }
    // Looks the box up by object name, so windows built through a factory can be read without
    // knowing their type.
    static QLineEdit* casella(QWidget& f, const char* nome) {
        auto* c = f.findChild<QLineEdit*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    // Types into a box and leaves it with Enter.
    static void digita(QLineEdit* c, const QString& testo) {
        // Enter is pressed after the keys so handling tied to leaving the box runs, such as the
        // percentage formatting ("22" shown as "22,00").
        QTest::keyClicks(c, testo);
        QTest::keyClick(c, Qt::Key_Return);
    }
    // Checks that a request is a plain box with exactly this title, heading and text.
    static void attendiBox(const Messaggi::Richiesta& r, const QString& titolo, const QString& intestazione,
                           const QString& testo) {
        EXPECT_EQ(r.tipo, Messaggi::Tipo::Box);
        EXPECT_EQ(r.titolo, titolo);
        EXPECT_EQ(r.intestazione, intestazione);
        EXPECT_EQ(r.testo, testo);
    }
    // Exactly one request must have been made, the refusal box with its fixed heading; the reasons
    // are one string, each ending in CRLF.
    static void attendiMotivi(const RisposteProva& r, const QString& titolo, const QString& motivi) {
        ASSERT_EQ(r.richieste.size(), 1);
        attendiBox(r.richieste[0], titolo, "Non è possibile salvare a causa dei seguenti motivi:", motivi);
    }
    // "Salva" lists the reasons and the window stays in edit mode.
    static void salvataggioRifiutato(FinestraRecord& f, const QString& titolo, const QString& motivi) {
        RisposteProva r;
        premi(f, 3);
        attendiMotivi(r, titolo, motivi);
        EXPECT_TRUE(f.inModifica());
    }

    // Reset by tests that check how many refreshes one action causes.
    int aggiornamenti = 0;
    QList<QUrl> guide;
};

// A new VAT code on an empty table, then the same code again, an edit, and the length limit of the
// code box.
TEST_P(ProvaTabelle, IvaNuovoCodiceControlliESalvataggio) {
    AliquoteIVA f(form);
    premi(f, 0); // empty list: the window shows itself
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.inModifica());
    // Until saved, the window's ID holds the placeholder from NuovoCodice, and the code box is
    // open for typing.
    EXPECT_EQ(f.ID.toString(), FinestraRecord::NuovoCodice());
    EXPECT_TRUE(f.Text1->isEnabled());
    // An empty save lists all three missing fields in this order, and nothing reaches the table.
    salvataggioRifiutato(
        f, "Aliquote IVA",
        "Necessario il Codice identificativo\r\nNecessaria la Descrizione\r\nNecessaria l'aliquota "
        "IVA\r\n");
    EXPECT_EQ(valore("SELECT COUNT(*) AS V FROM TAB_IVA"), "0");

    QTest::keyClicks(f.Text1, "22");
    QTest::keyClicks(f.Text2, "Ordinaria");
    digita(f.Text3, "22");
    EXPECT_EQ(f.Text3->text(), "22,00");
    // The first successful save stores the code, leaves edit mode, locks every box, takes the code
    // as ID and asks for one list refresh.
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT Descrizione AS V FROM TAB_IVA WHERE CodIVA = '22'"), "Ordinaria");
    EXPECT_DOUBLE_EQ(form.GetValore("SELECT PercIVA FROM TAB_IVA WHERE CodIVA = '22'", "PercIVA").toDouble(),
                     22);
    EXPECT_EQ(f.ID.toString(), "22");
    EXPECT_EQ(f.Text3->text(), "22,00");
    for (QLineEdit* c : {f.Text1, f.Text2, f.Text3})
        EXPECT_FALSE(c->isEnabled());
    EXPECT_EQ(aggiornamenti, 1);

    // The same code again: refused after the missing fields; nothing is written.
    premi(f, 0);
    QTest::keyClicks(f.Text1, "22");
    salvataggioRifiutato(
        f, "Aliquote IVA",
        "Necessaria la Descrizione\r\nNecessaria l'aliquota IVA\r\nIl codice per l'aliquota IVA "
        "esiste già.\r\n");
    {
        // Cancelling asks for confirmation, answered OK, and the window shows the stored record
        // again.
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    EXPECT_EQ(f.Text2->text(), "Ordinaria");

    // Editing a stored code: the code stays locked, no duplicate check.
    premi(f, 1);
    EXPECT_FALSE(f.Text1->isEnabled());
    EXPECT_TRUE(f.Text3->isEnabled());
    // "4" is stored as 4 and shown with two integer digits as "04,00".
    f.Text3->clear();
    digita(f.Text3, "4");
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_DOUBLE_EQ(form.GetValore("SELECT PercIVA FROM TAB_IVA WHERE CodIVA = '22'", "PercIVA").toDouble(),
                     4);
    EXPECT_EQ(f.Text3->text(), "04,00");

    // The code box takes four characters.
    premi(f, 0);
    QTest::keyClicks(f.Text1, "ABCDE");
    EXPECT_EQ(f.Text1->text(), "ABCD");
    // Cancels the unsaved new code so the window is not left in edit mode.
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

// A stored description longer than the 40-character limit must be shown and saved whole, never
// cut.
TEST_P(ProvaTabelle, UnaDescrizionePiuLungaDelLimiteSiMostraESiSalvaIntera) {
    const QString lunga = QString(60, QLatin1Char('d'));
    // 60 characters, 20 more than the box accepts when typed.
    sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', :d, 22)", {{"d", lunga}});
    AliquoteIVA f(form);
    f.ID = "22";
    // Loads the record into the window by its key, as the main list does when it opens one.
    form.RSxModifica(&f, "SELECT * FROM TAB_IVA WHERE CodIVA = :ID", {{"ID", "22"}});
    EXPECT_EQ(f.Text2->text(), lunga);
    // Browse mode: the record's boxes and read-only boxes keep dark text on a neutral ground;
    // only a truly disabled box is greyed.
    f.show();
    QLineEdit solaLettura(&f);
    solaLettura.setReadOnly(true);
    solaLettura.setEnabled(false);
    QLineEdit disabilitata(&f);
    disabilitata.setEnabled(false);
    solaLettura.show();
    disabilitata.show();
    // The active text colour of a plainly disabled box is the dark reference the other boxes must
    // match.
    const QColor scuro = disabilitata.palette().color(QPalette::Active, QPalette::Text);
    for (QLineEdit* c : {f.Text2, &solaLettura}) {
        EXPECT_FALSE(c->isEnabled());
        EXPECT_EQ(c->palette().color(QPalette::Disabled, QPalette::Text), scuro);
        EXPECT_EQ(c->palette().color(QPalette::Disabled, QPalette::Base),
                  c->palette().color(QPalette::Active, QPalette::Window));
    }
    EXPECT_NE(disabilitata.palette().color(QPalette::Disabled, QPalette::Text), scuro);

    // Typing can shorten the text, never lengthen it past the longer of limit and text.
    premi(f, 1);
    // The caret goes to the end, so the typed "xy" would lengthen the 60-character text; both keys
    // are refused.
    f.Text2->end(false);
    QTest::keyClicks(f.Text2, "xy");
    EXPECT_EQ(f.Text2->text(), lunga);
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT Descrizione AS V FROM TAB_IVA WHERE CodIVA = '22'"), lunga);

    // Emptied, it takes its 40 characters again.
    premi(f, 1);
    f.Text2->clear();
    // 45 keys are typed; only the first 40 remain, since the text is no longer above the limit.
    QTest::keyClicks(f.Text2, QString(45, QLatin1Char('n')));
    EXPECT_EQ(f.Text2->text(), QString(40, QLatin1Char('n')));
    premi(f, 3);
    EXPECT_EQ(valore("SELECT Descrizione AS V FROM TAB_IVA WHERE CodIVA = '22'"),
              QString(40, QLatin1Char('n')));
}

// Values from 0 to 100 with up to two decimals are shown with at least two integer digits and a
// comma; anything over 100, or not a number, empties the box, while a minus sign is dropped ("-3"
// shows "03,00").
TEST_P(ProvaTabelle, IvaCasellaPercentuale) {
    AliquoteIVA f(form);
    premi(f, 0);
    const struct {
        const char* digitato;
        const char* mostrato;
    } casi[] = {
        {"22", "22,00"},   {"5", "05,00"}, {"0", "00,00"}, {"100", "100,00"}, {"7,5", "07,50"},
        {"22.5", "22,50"}, // the point is taken as the decimal comma
        {"101", ""},       {"100,5", ""},  {"abc", ""},    {"2x", ""},        {"-3", "03,00"},
    };
    for (const auto& c : casi) {
        f.Text3->clear();
        digita(f.Text3, c.digitato);
        EXPECT_EQ(f.Text3->text(), c.mostrato) << c.digitato;
    }
    // The same formatting is reachable without a window.
    EXPECT_EQ(AliquoteIVA::formattaPercentuale(4.5), "04,50");
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

// Every master-data window refuses to delete a record that another table names, with its own
// message, and reads the record back; once nothing names it, it is deleted.
TEST_P(ProvaTabelle, RecordInUsoNonSiElimina) {
    // One row per window and referencing table: how to insert and open the record, the row that
    // names it, and the messages expected on refusal.
    const struct Caso {
        Fabbrica crea;
        const char* record; // inserts the record
        const char* apri;   // reads it, as the main list opens it
        const char* chiave;
        const char* mostrato;    // Text1 once it is shown
        const char* riferimento; // inserts a row that names it
        const char* tabellaRiferimento;
        const char* conta; // its rows still there (:ID)
        // True where the confirmation comes before the in-use check; carriers check first and ask
        // nothing.
        bool domandaPrima;
        const char* titolo;
        const char* intestazione;
        const char* testo;
    } casi[] = {
        {fabbrica<AliquoteIVA>(),
         "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)",
         "SELECT CodIVA,Descrizione,PercIVA FROM TAB_IVA WHERE CodIVA = :ID", "22", "22",
         "INSERT INTO VEN_Rows (IDDoc, IDRiga, CodIVA) VALUES (1, 1, '22')", "VEN_Rows",
         "SELECT COUNT(*) AS V FROM TAB_IVA WHERE CodIVA = :ID", true, "Aliquote IVA",
         "Non è possibile eliminare l'Aliquota IVA:", "Risulta essere utilizzata nel ciclo attivo o passivo"},
        {fabbrica<AliquoteIVA>(),
         "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('4', 'Ridotta', 4)",
         "SELECT CodIVA,Descrizione,PercIVA FROM TAB_IVA WHERE CodIVA = :ID", "4", "4",
         "INSERT INTO ACQ_Rows (IDDoc, IDRiga, CodIVA) VALUES (1, 1, '4')", "ACQ_Rows",
         "SELECT COUNT(*) AS V FROM TAB_IVA WHERE CodIVA = :ID", true, "Aliquote IVA",
         "Non è possibile eliminare l'Aliquota IVA:", "Risulta essere utilizzata nel ciclo attivo o passivo"},
        {fabbrica<AliquoteIVA>(),
         "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('10', 'Dieci', 10)",
         "SELECT CodIVA,Descrizione,PercIVA FROM TAB_IVA WHERE CodIVA = :ID", "10", "10",
         "INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodIVA) VALUES (1, 1, '10')", "MAG_Rows",
         "SELECT COUNT(*) AS V FROM TAB_IVA WHERE CodIVA = :ID", true, "Aliquote IVA",
         "Non è possibile eliminare l'Aliquota IVA:", "Risulta essere utilizzata nel ciclo attivo o passivo"},
        {fabbrica<UnitaMisura>(),
         "INSERT INTO MAG_UnitaMisura (CodUnMis, Descrizione) VALUES ('PZ', 'Pezzi')",
         "SELECT CodUnMis,Descrizione FROM MAG_UnitaMisura WHERE CodUnMis = :ID", "PZ", "PZ",
         "INSERT INTO MAG_AnagArticoli (CodArt, CodUnMisBase) VALUES ('A1', 'PZ')", "MAG_AnagArticoli",
         "SELECT COUNT(*) AS V FROM MAG_UnitaMisura WHERE CodUnMis = :ID", true, "Unità di misura",
         "Non è possibile eliminare l'Unità di misura:",
         "Risulta essere utilizzata nell'anagrafica articoli"},
        {fabbrica<CausaliTrasporto>(),
         "INSERT INTO TAB_CausaliTrasporto (CodCauTrasporto, Descrizione) VALUES ('VEN', 'Vendita')",
         "SELECT CodCauTrasporto,Descrizione FROM TAB_CausaliTrasporto WHERE CodCauTrasporto = :ID", "VEN",
         "VEN", "INSERT INTO VEN_Footer (IDDoc, CausaleTrasporto) VALUES (1, 'VEN')", "VEN_Footer",
         "SELECT COUNT(*) AS V FROM TAB_CausaliTrasporto WHERE CodCauTrasporto = :ID", true,
         "Causali trasporto", "Non è possibile eliminare la Causale Trasporto:",
         "Risulta essere utilizzato nel ciclo attivo o passivo"},
        {fabbrica<CausaliTrasporto>(),
         "INSERT INTO TAB_CausaliTrasporto (CodCauTrasporto, Descrizione) VALUES ('RES', 'Reso')",
         "SELECT CodCauTrasporto,Descrizione FROM TAB_CausaliTrasporto WHERE CodCauTrasporto = :ID", "RES",
         "RES", "INSERT INTO ACQ_Footer (IDDoc, CausaleTrasporto) VALUES (1, 'RES')", "ACQ_Footer",
         "SELECT COUNT(*) AS V FROM TAB_CausaliTrasporto WHERE CodCauTrasporto = :ID", true,
         "Causali trasporto", "Non è possibile eliminare la Causale Trasporto:",
         "Risulta essere utilizzato nel ciclo attivo o passivo"},
        {fabbrica<PianoDeiConti>(),
         "INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto) VALUES ('3.01.001', 'Banca', 0)",
         "SELECT CodConto,Descrizione,TipoConto FROM TAB_PianoDeiConti WHERE CodConto = :ID", "3.01.001",
         "3.01.001", "INSERT INTO PrimaNota_Cont (IDPrimaNota, IDRiga, CodConto) VALUES (1, 1, '3.01.001')",
         "PrimaNota_Cont", "SELECT COUNT(*) AS V FROM TAB_PianoDeiConti WHERE CodConto = :ID", true,
         "Piano dei conti", "Non è possibile eliminare il Conto:", "Risulta essere utilizzato in Prime note"},
        {fabbrica<CausaliContabili>(),
         "INSERT INTO SCAD_CausaliContabili (CodCausale, Descrizione) VALUES ('VAR', 'Varie')",
         "SELECT CodCausale,Descrizione FROM SCAD_CausaliContabili WHERE CodCausale = :ID", "VAR", "VAR",
         "INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale) VALUES (1, 'VAR')", "PrimaNota_Head",
         "SELECT COUNT(*) AS V FROM SCAD_CausaliContabili WHERE CodCausale = :ID", true, "Causali Contabili",
         "Non è possibile eliminare la Causale contabile:", "Risulta essere utilizzata in Prime note"},
        {fabbrica<Depositi>(),
         "INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('MAG2', 'Secondario', 0)",
         "SELECT CodDep,Descrizione,Predefinito FROM MAG_Depositi WHERE CodDep = :ID", "MAG2", "MAG2",
         "INSERT INTO VEN_Head (IDDoc, CodDep) VALUES (1, 'MAG2')", "VEN_Head",
         "SELECT COUNT(*) AS V FROM MAG_Depositi WHERE CodDep = :ID", true, "Depositi",
         "Non è possibile eliminare il Deposito:", "Risulta essere utilizzato nel ciclo attivo o passivo"},
        {fabbrica<Depositi>(),
         "INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('EST', 'Esterno', 0)",
         "SELECT CodDep,Descrizione,Predefinito FROM MAG_Depositi WHERE CodDep = :ID", "EST", "EST",
         "INSERT INTO ACQ_Head (IDDoc, CodDep) VALUES (1, 'EST')", "ACQ_Head",
         "SELECT COUNT(*) AS V FROM MAG_Depositi WHERE CodDep = :ID", true, "Depositi",
         "Non è possibile eliminare il Deposito:", "Risulta essere utilizzato nel ciclo attivo o passivo"},
        // Parties check before asking.
        {fabbrica<AnagraficaVettori>(),
         "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Vettore) VALUES (1, 'Trasporti Rossi', "
         "1)",
         "SELECT * FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID", "1", "Trasporti Rossi",
         "INSERT INTO VEN_Footer (IDDoc, IDVettore1) VALUES (1, 1)", "VEN_Footer",
         "SELECT COUNT(*) AS V FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID", false, "Anagrafica Vettori",
         "Non è possibile eliminare il vettore:", "Risulta essere utilizzato nel ciclo attivo o passivo"},
        {fabbrica<AnagraficaVettori>(),
         "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Vettore) VALUES (1, 'Trasporti Rossi', "
         "1)",
         "SELECT * FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID", "1", "Trasporti Rossi",
         "INSERT INTO ACQ_Footer (IDDoc, IDVettore1) VALUES (1, 1)", "ACQ_Footer",
         "SELECT COUNT(*) AS V FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID", false, "Anagrafica Vettori",
         "Non è possibile eliminare il vettore:", "Risulta essere utilizzato nel ciclo attivo o passivo"},
        // A loader named by a delivery note.
        {fabbrica<AnagraficaVettori>(),
         "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Vettore, Contatto) VALUES (1, 'Carichi "
         "Srl', 1, 1)",
         "SELECT * FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID", "1", "Carichi Srl",
         "INSERT INTO VEN_Footer (IDDoc, IdVettore3) VALUES (1, 1)", "VEN_Footer",
         "SELECT COUNT(*) AS V FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID", false, "Anagrafica Vettori",
         "Non è possibile eliminare il vettore:", "Risulta essere utilizzato nel ciclo attivo o passivo"},
    };
    // All cases share one database: the reference table is emptied and the record deleted at the
    // end of each case. That is why the carrier cases can insert IDAnagrafica 1 and IDDoc 1 again.
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.titolo) + " / " + c.riferimento);
        sql(c.record);
        sql(c.riferimento);
        std::unique_ptr<FinestraRecord> f(c.crea(form));
        f->ID = QString::fromUtf8(c.chiave);
        form.RSxModifica(f.get(), c.apri, {{"ID", f->ID}});
        ASSERT_TRUE(f->isVisible());
        const Parametri chiave{{"ID", QString::fromUtf8(c.chiave)}};
        // Counts only the refreshes caused by the two deletions below.
        aggiornamenti = 0;
        {
            // Every request gets OK, so the confirmation is accepted and only the in-use check can
            // stop the deletion.
            RisposteProva r({Messaggi::OK});
            premi(*f, 2);
            ASSERT_EQ(r.richieste.size(), c.domandaPrima ? 2 : 1);
            if (c.domandaPrima) {
                EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::OkAnnulla);
                EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
                EXPECT_EQ(r.richieste[0].titolo, c.titolo);
            }
            // The refusal is always the last request, whether or not a confirmation came first.
            attendiBox(r.richieste.last(), c.titolo, c.intestazione, c.testo);
        }
        // The record is still stored, the window shows it read back, and the list was refreshed
        // once even though nothing was deleted.
        EXPECT_EQ(valore(c.conta, chiave), "1");
        EXPECT_EQ(casella(*f, "Text1")->text(), c.mostrato);
        EXPECT_EQ(aggiornamenti, 1);

        // Once nothing names the record, the same deletion must go through.
        sql(QStringLiteral("DELETE FROM %1").arg(c.tabellaRiferimento));
        {
            // A single request this time, with no refusal box after it.
            RisposteProva r({Messaggi::OK});
            premi(*f, 2);
            EXPECT_EQ(r.richieste.size(), 1);
        }
        EXPECT_EQ(valore(c.conta, chiave), "0");
        EXPECT_EQ(aggiornamenti, 2);
    }
}

// Each window's object name, caption and guide tool, and the state it opens in.
TEST_P(ProvaTabelle, CodiciEGuida) {
    const struct {
        Fabbrica crea;
        const char* nome;
        const char* caption;
        bool guida;
    } casi[] = {
        {fabbrica<AliquoteIVA>(), "AliquoteIVA", "Aliquote IVA", true},
        {fabbrica<AnagraficaVettori>(), "AnagraficaVettori", "Anagrafica Vettori", true},
        {fabbrica<UnitaMisura>(), "UnitàMisura", "Unità di misura", true},
        {fabbrica<CausaliTrasporto>(), "CausaliTrasporto", "Causali trasporto", true},
        {fabbrica<Depositi>(), "Depositi", "Depositi", true},
        {fabbrica<PianoDeiConti>(), "PianoDeiConti", "Piano dei conti", false},
        {fabbrica<CausaliContabili>(), "CausaliContabili", "Causali contabili", false},
        {fabbrica<AnagraficaBanche>(), "AnagraficaBanche", "Anagrafica Banche", false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<FinestraRecord> f(c.crea(form));
        EXPECT_EQ(f->objectName(), c.nome);
        EXPECT_EQ(f->windowTitle(), c.caption);
        // Only some windows have tool 9; asking esiste avoids pressing a tool that is not there.
        EXPECT_EQ(f->ActiveBar21->esiste(9), c.guida);
        // The designed state: browse, nothing to print or filter.
        EXPECT_FALSE(f->inModifica());
        EXPECT_FALSE(f->ActiveBar21->Tools(5).Enabled());
        EXPECT_FALSE(f->ActiveBar21->Tools(6).Enabled());
        if (c.guida) {
            guide.clear();
            // The hook records the address, so exactly one URL shows that the guide was opened
            // once.
            premi(*f, 9);
            EXPECT_EQ(guide.size(), 1);
        }
    }
}

// A new carrier: key reservation, required fields, duplicate checks among carriers, the contact
// flag and deleting a party that has another role.
TEST_P(ProvaTabelle, VettoreNuovoControlliERuoli) {
    // A supplier with a VAT number and a tax code: a carrier may share them.
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, PartitaIva, CodiceFiscale, Fornitore, "
        "Vettore) VALUES (4, 'Fornitore Spa', '11111111111', 'FRNSPA', 1, 0)");
    AnagraficaVettori f(form);
    premi(f, 0);
    // The new key follows the highest existing one (4), and a row is reserved at once with no name
    // yet.
    EXPECT_EQ(f.ID.toLongLong(), 5);
    EXPECT_EQ(f.Text5->text(), "5");
    EXPECT_FALSE(f.Text5->isEnabled());
    EXPECT_FALSE(f.Check1->isChecked());
    EXPECT_EQ(
        valore("SELECT COUNT(*) AS V FROM TAB_Anagrafiche WHERE IDAnagrafica = 5 AND RagioneSociale IS NULL"),
        "1");
    salvataggioRifiutato(f, "Anagrafica Vettori", "Necessaria la ragione sociale\r\n");
    QTest::keyClicks(f.Text1, "Trasporti Rossi");
    // The VAT number and tax code match supplier 4, yet the save goes through: only other carriers
    // count as duplicates.
    QTest::keyClicks(f.Text3, "11111111111");
    QTest::keyClicks(f.Text4, "FRNSPA");
    QTest::keyClicks(f.Text7, "200100");
    QTest::keyClicks(f.Text14, "rossi@esempio.it");
    // Check1 is stored in the Contatto column, as the read-back "…|1|1" shows.
    f.Check1->setChecked(true);
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT RagioneSociale || '|' || PartitaIva || '|' || Cap || '|' || E_mail || '|' || "
                     "Vettore || '|' || Contatto AS V FROM TAB_Anagrafiche WHERE IDAnagrafica = 5"),
              "Trasporti Rossi|11111111111|200100|rossi@esempio.it|1|1");
    EXPECT_EQ(f.Text1->text(), "Trasporti Rossi");

    // A second carrier with the first one's VAT number and tax code is refused.
    premi(f, 0);
    // The next new carrier gets key 6; the boxes and the flag start empty.
    EXPECT_EQ(f.ID.toLongLong(), 6);
    EXPECT_TRUE(f.Text1->text().isEmpty());
    EXPECT_FALSE(f.Check1->isChecked());
    QTest::keyClicks(f.Text1, "Altro");
    QTest::keyClicks(f.Text3, "11111111111");
    QTest::keyClicks(f.Text4, "FRNSPA");
    salvataggioRifiutato(
        f, "Anagrafica Vettori",
        "Un Vettore con la Partita IVA indicata è già presente in anagrafica\r\nUn Vettore con il "
        "Codice fiscale indicato è già presente in anagrafica\r\n");
    // "Annulla" removes the reserved row and shows the first carrier.
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
        // The confirmation is titled with the object name, not the caption.
        EXPECT_EQ(r.richieste[0].titolo, "AnagraficaVettori");
    }
    // Cancelling drops reserved row 6, so key 6 does not stay as an empty party.
    EXPECT_EQ(valore("SELECT COUNT(*) AS V FROM TAB_Anagrafiche WHERE IDAnagrafica = 6"), "0");
    EXPECT_EQ(f.Text1->text(), "Trasporti Rossi");

    // Saving a stored carrier again is no duplicate of itself.
    premi(f, 1);
    // Unchecking the flag on a stored carrier writes Contatto back as 0.
    f.Check1->setChecked(false);
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT Contatto AS V FROM TAB_Anagrafiche WHERE IDAnagrafica = 5"), "0");

    // A party that is also a customer keeps its row and loses only the carrier flag.
    sql("UPDATE TAB_Anagrafiche SET Cliente = 1 WHERE IDAnagrafica = 5");
    sql("INSERT INTO TAB_AnagClienti (IDAnagrafica) VALUES (5)");
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
    }
    EXPECT_EQ(valore("SELECT RagioneSociale || '|' || Cliente || '|' || Vettore AS V FROM TAB_Anagrafiche "
                     "WHERE IDAnagrafica = 5"),
              "Trasporti Rossi|1|0");
    // With its only carrier no longer a carrier, the window hides.
    EXPECT_FALSE(f.isVisible()); // no carrier left
}

// The carrier window follows the parties' rule on roles: another workstation taking away the
// customer role of a carrier in edit changes nothing the window shows, and its save stores what was
// typed; taking away the carrier role is, for this window, the carrier deleted: refused as such, and
// the flag is not written back.
TEST_P(ProvaTabelle, UnRuoloToltoAltroveAlVettoreInModifica) {
    // Each pass rebuilds party 1 as both customer and carrier and edits its telephone before the
    // other workstation acts.
    for (const auto ruolo : {Anagrafiche::Ruolo::Cliente, Anagrafiche::Ruolo::Vettore}) {
        const bool vettore = ruolo == Anagrafiche::Ruolo::Vettore;
        SCOPED_TRACE(vettore ? "vettore tolto" : "cliente tolto");
        sql("DELETE FROM TAB_AnagClienti");
        sql("DELETE FROM TAB_Anagrafiche");
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Vettore) VALUES "
            "(1, 'Trasporti Rossi', 1, 1)");
        sql("INSERT INTO TAB_AnagClienti (IDAnagrafica) VALUES (1)");
        AnagraficaVettori f(form);
        f.ID = 1;
        form.RSxModifica(&f, "SELECT * FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID", {{"ID", 1}});
        premi(f, 1);
        ASSERT_TRUE(f.inModifica());
        // Ctrl+A selects the box's text, so the typed number replaces it.
        QTest::keyClick(f.Text8, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.Text8, "051 123456");
        QTest::keyClick(f.Text8, Qt::Key_Return);
        {
            // A separate form on the other workstation's connection removes the role; its
            // connection is closed before the save is tried.
            QN7Form altra;
            altra.impostaParametri(db->altraPostazione("altra"));
            RuoliAnagrafica::eliminaRuolo(altra, ruolo, 1);
            Connessioni::chiudi(altra.parametri());
        }
        RisposteProva r;
        premi(f, 3);
        // Customer role removed: the save asks nothing, stores the telephone, and leaves Cliente
        // at the 0 set elsewhere.
        if (!vettore) {
            EXPECT_TRUE(r.richieste.isEmpty()) << r.richieste[0].testo.toStdString();
            EXPECT_FALSE(f.inModifica());
            EXPECT_EQ(valore("SELECT Telefono || '|' || Cliente || '|' || Vettore AS V FROM TAB_Anagrafiche "
                             "WHERE IDAnagrafica = 1"),
                      "051 123456|0|1");
            continue;
        }
        // Carrier role removed: one message, edit mode kept, and nothing written; the NULL
        // telephone shows as "-" and Vettore is not set back to 1.
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Il record è stato eliminato da un'altra postazione.");
        EXPECT_TRUE(f.inModifica());
        EXPECT_EQ(valore("SELECT COALESCE(Telefono, '-') || '|' || Cliente || '|' || Vettore AS V FROM "
                         "TAB_Anagrafiche WHERE IDAnagrafica = 1"),
                  "-|1|0");
        // Queues the OK for the confirmation that cancelling asks for.
        r.aggiungi(Messaggi::OK);
        premi(f, 4);
        EXPECT_FALSE(f.inModifica());
    }
}

// A new bank: the reserved row, closing without saving, key numbering, box limits and deletion.
TEST_P(ProvaTabelle, BancaNuovaAnnullataESalvata) {
    AnagraficaBanche f(form);
    premi(f, 0);
    // The first key is 1, and its row is reserved at once with no description.
    EXPECT_EQ(f.Text5->text(), "1");
    EXPECT_EQ(valore("SELECT COUNT(*) AS V FROM TAB_AbiCab WHERE Descrizione IS NULL"), "1");
    {
        // Closing the window in edit mode asks for confirmation; OK drops the reserved row.
        RisposteProva r({Messaggi::OK});
        f.close();
    }
    EXPECT_EQ(valore("SELECT COUNT(*) AS V FROM TAB_AbiCab"), "0");

    // The key given up is not handed out again.
    premi(f, 0);
    EXPECT_EQ(f.Text5->text(), "2");
    salvataggioRifiutato(f, "Anagrafica Banche", "Necessaria la Descrizione Banca\r\n");
    QTest::keyClicks(f.Text1, "Banca Esempio");
    // Seven digits typed, "01234" stored: the ABI box takes five characters.
    QTest::keyClicks(f.Text3, "0123456");
    QTest::keyClicks(f.Text4, "54321");
    QTest::keyClicks(f.Text2, "Milano");
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    // The trailing "|" shows that the address is stored as an empty string: a NULL would make the
    // whole || expression NULL, and valore would return "".
    EXPECT_EQ(
        valore("SELECT IDAbiCab || '|' || Descrizione || '|' || CodABI || '|' || CodCAB || '|' || Citta || "
               "'|' || Indirizzo AS V FROM TAB_AbiCab"),
        "2|Banca Esempio|01234|54321|Milano|");
    // A branch copied into a customer's account is no reference: it is deleted.
    sql("INSERT INTO TAB_BancheClienti (IDAnagrafica, IDBanca, ABI, CAB) VALUES (1, 1, '01234', '54321')");
    RisposteProva r({Messaggi::OK});
    // One request, the confirmation; the copy in TAB_BancheClienti does not stop the deletion.
    premi(f, 2);
    EXPECT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(valore("SELECT COUNT(*) AS V FROM TAB_AbiCab"), "0");
}

// Codes A and C exist before B is added as the default warehouse, so navigation has a record on
// each side.
TEST_P(ProvaTabelle, DepositoPredefinitoENavigazione) {
    sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('A', 'Primo', 0)");
    sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('C', 'Terzo', 0)");
    Depositi f(form);
    premi(f, 0);
    QTest::keyClicks(f.Text1, "B");
    QTest::keyClicks(f.Text2, "Sede");
    f.Check1->setChecked(true);
    premi(f, 3);
    EXPECT_EQ(valore("SELECT Predefinito AS V FROM MAG_Depositi WHERE CodDep = 'B'"), "1");
    EXPECT_TRUE(f.Check1->isChecked());

    // "Precedente" goes to the next higher code, "Successivo" to the next lower; the ends hold.
    const struct {
        int strumento;
        const char* codice;
    } passi[] = {{7, "C"}, {7, "C"}, {8, "B"}, {8, "A"}, {8, "A"}, {7, "B"}};
    // From B: 7 goes to C, again stays on C; 8 goes to B, then A, then stays on A; 7 returns to B.
    for (const auto& p : passi) {
        premi(f, p.strumento);
        EXPECT_EQ(f.Text1->text(), p.codice) << p.strumento;
    }

    // The default warehouse cannot be deleted; used as well, both refusals are told.
    sql("INSERT INTO VEN_Head (IDDoc, CodDep) VALUES (1, 'B')");
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        // Confirmation, then the in-use refusal, then the default refusal: both reasons are
        // reported, not only the first.
        ASSERT_EQ(r.richieste.size(), 3);
        attendiBox(r.richieste[1], "Depositi", "Non è possibile eliminare il Deposito:",
                   "Risulta essere utilizzato nel ciclo attivo o passivo");
        attendiBox(r.richieste[2], "Depositi", "Non è possibile eliminare il Deposito:",
                   "Non è possibile eliminare un deposito predefinito.\r\nE' consigliabile avere sempre un "
                   "deposito predefinito per la corretta registrazione dei valori di magazzino.");
    }
    // A, B and C are all still stored.
    EXPECT_EQ(valore("SELECT COUNT(*) AS V FROM MAG_Depositi"), "3");

    // "Nuovo" clears the mark of the record shown.
    premi(f, 0);
    EXPECT_FALSE(f.Check1->isChecked());
    EXPECT_TRUE(f.Check1->isEnabled());
    // Cancels the new warehouse so the window leaves edit mode.
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

// FE, FR, NE, NR and FA are refused in any letter case; FB, and a code with a leading blank, are
// not.
TEST_P(ProvaTabelle, CausaliContabiliCodiciRiservati) {
    CausaliContabili f(form);
    const struct {
        const char* codice;
        bool riservato;
    } casi[] = {{"FE", true}, {"fe", true}, {"Fr", true},  {"NE", true},  {"nr", true},
                {"FA", true}, {"fa", true}, {"FB", false}, {" FE", false}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.codice);
        premi(f, 0);
        QTest::keyClicks(f.Text1, c.codice);
        QTest::keyClicks(f.Text2, "Prova");
        // No answers are queued: the save must ask nothing but the refusal.
        RisposteProva r;
        premi(f, 3);
        if (c.riservato) {
            attendiMotivi(r, "Causali Contabili", "Non è possibile utilizzare questo Codice Causale\r\n");
            // Queues the OK for the cancel confirmation that ends the refused case.
            r.aggiungi(Messaggi::OK);
            premi(f, 4);
        } else {
            EXPECT_TRUE(r.richieste.isEmpty());
            EXPECT_EQ(valore("SELECT Descrizione AS V FROM SCAD_CausaliContabili WHERE CodCausale = :c",
                             {{"c", QString::fromUtf8(c.codice)}}),
                      "Prova");
        }
        // Both paths leave the window out of edit mode before the next code.
        EXPECT_FALSE(f.inModifica());
    }
    // A stored reason with a reserved code cannot be saved again.
    sql("INSERT INTO SCAD_CausaliContabili (CodCausale, Descrizione) VALUES ('NE', 'Vecchia')");
    f.ID = "NE";
    form.RSxModifica(&f, "SELECT CodCausale,Descrizione FROM SCAD_CausaliContabili WHERE CodCausale = :ID",
                     {{"ID", f.ID}});
    premi(f, 1);
    RisposteProva r;
    premi(f, 3);
    // The refusal applies to an edit as well, and keeps the window in edit mode.
    EXPECT_TRUE(f.inModifica());
    attendiMotivi(r, "Causali Contabili", "Non è possibile utilizzare questo Codice Causale\r\n");
    r.aggiungi(Messaggi::OK);
    premi(f, 4);
}

// Typing an account code against the structure from the company parameters, the level options that
// follow it, and the save checks.
TEST_P(ProvaTabelle, PianoDeiContiCodiceDigitatoControLaStruttura) {
    PianoDeiConti f(form);
    f.ID = "1.001";
    form.RSxModifica(&f, "SELECT CodConto,Descrizione,TipoConto FROM TAB_PianoDeiConti WHERE CodConto = :ID",
                     {{"ID", f.ID}});
    EXPECT_TRUE(f.Option3->isChecked());
    // No structure in the company parameters: only the notice, the window stays as it was.
    sql("UPDATE TAB_ParametriAzienda SET MaskConto = ''");
    {
        RisposteProva r;
        premi(f, 0);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::Avviso);
        EXPECT_EQ(r.richieste[0].testo,
                  "Non è possibile inserire Conti senza aver impostato la Struttura Codice "
                  "Conto in Parametri azienda");
    }
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(f.Text1->text(), "1.001");

    sql("UPDATE TAB_ParametriAzienda SET MaskConto = '#.##.###'");
    premi(f, 0);
    EXPECT_TRUE(f.inModifica());
    // During entry Label2 shows the structure being typed against.
    EXPECT_EQ(f.Label2->text(), "#.##.###");
    EXPECT_TRUE(f.Option1->isChecked());
    // The level option follows the dots typed: none checks Option1, one Option2, two Option3.
    QTest::keyClicks(f.Text1, "1");
    EXPECT_TRUE(f.Option1->isChecked());
    QTest::keyClicks(f.Text1, "2");
    EXPECT_EQ(f.Text1->text(), "1.2");
    EXPECT_TRUE(f.Option2->isChecked());
    // After "1.23", the letter sits at a dot position and brings the dot; 4, 5 and 6 follow, and 7
    // is past the structure's length, so "1.23.456".
    QTest::keyClicks(f.Text1, "3a4567");
    EXPECT_EQ(f.Text1->text(), "1.23.456");
    EXPECT_TRUE(f.Option3->isChecked());
    // Four backspaces remove 6, 5, 4 and the dot; two more remove 3 and 2 but leave the first dot,
    // giving "1.".
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(f.Text1, Qt::Key_Backspace);
    EXPECT_EQ(f.Text1->text(), "1.23");
    QTest::keyClick(f.Text1, Qt::Key_Backspace);
    QTest::keyClick(f.Text1, Qt::Key_Backspace);
    EXPECT_EQ(f.Text1->text(), "1.");
    EXPECT_TRUE(f.Option2->isChecked());
    QTest::keyClicks(f.Text2, "Cassa");
    // A code ending in a dot is refused, and the structure stays shown.
    salvataggioRifiutato(f, "Piano dei conti", "La struttura del Conto non può terminare con il punto\r\n");
    EXPECT_EQ(f.Label2->text(), "#.##.###");
    // "5" completes the code as "1.5"; after the save Label2 is cleared and TipoConto is stored as
    // 1.
    QTest::keyClicks(f.Text1, "5");
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_TRUE(f.Label2->text().isEmpty());
    EXPECT_EQ(
        valore("SELECT Descrizione || '|' || TipoConto AS V FROM TAB_PianoDeiConti WHERE CodConto = '1.5'"),
        "Cassa|1");

    // A stored account keeps code and level: only the description changes.
    premi(f, 1);
    EXPECT_FALSE(f.Text1->isEnabled());
    f.Text2->setText("Cassa contanti");
    premi(f, 3);
    EXPECT_EQ(
        valore("SELECT Descrizione || '|' || TipoConto AS V FROM TAB_PianoDeiConti WHERE CodConto = '1.5'"),
        "Cassa contanti|1");

    // The same code again is refused.
    premi(f, 0);
    // "15" becomes "1.5" through the structure, the code already saved above.
    QTest::keyClicks(f.Text1, "15");
    QTest::keyClicks(f.Text2, "Doppio");
    salvataggioRifiutato(f, "Piano dei conti", "Il codice del Conto inserito esiste già.\r\n");
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
    // Cancelling clears the structure label too.
    EXPECT_TRUE(f.Label2->text().isEmpty());
}

// Instantiates every parameterized test of the fixture over the values the macro supplies.
MOTORI_PROVA(ProvaTabelle);

} // namespace
