/*
 * Drives the customer order window through its UI, then checks the rows that saving, importing,
 * closing, duplicating and deleting leave in the database. The Ordini fixture builds on the
 * invoice suite's Fatture. It adds one item, a registered import window and helpers that seed an
 * offer or stored orders, fill a new order and save it. Each TEST_P runs once for every database
 * engine, so SQL that differs by engine is chosen at run time, as in guasto. Offers are read
 * through VEN_Rows.QtaFatturata: importing an offer row into an order raises it, and deleting the
 * order lowers it again.
 */
#include "ProvaFatture.h"

#include "ImportaDoc.h"
#include "ImportazioneRighe.h"
#include "Modulo.h"
#include "QN7Form.h"
#include "Report.h"
#include "SalvataggioDocumento.h"

#include <QCheckBox>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The customer order window as a user drives it: item A01 (VAT "22"), an offer of customer 1
// with an open row (10 offered, 4 taken) and shipping costs, the import window and the order
// layouts copied beside the program.
class Ordini : public Fatture {
protected:
    void SetUp() override {
        // The base setup runs first, so the customer, numbering and parameter tables it prepares
        // already exist when the item is added.
        Fatture::SetUp();
        // Item A01 carries VAT code 22 and a sale price of 100, which nuovoOrdine and the offer
        // rows both rely on.
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "PrezzoVendita, Lotto, NoMovMag, FuoriProduzione) VALUES ('A01', 1, 'Tavolo', '22', 'PZ', 100, "
            "0, "
            "1, 0)");
        registraImportaDoc();
        // Clears any PDF file choice an earlier test may have set, so printing starts from the
        // default.
        Report::impostaSceltaFilePdf({});
    }
    double numero(const QString& s, const Parametri& p = {}) { return valore(s, p).toDouble(); }

    // Offer 40 of customer 1: row 1 open (10 offered, 4 taken), shipping costs 7,50.
    void offerta() {
        // Document type 1 is the offer; the order's import picks it up because IDAnagrafica is
        // customer 1, the one sceltaCliente chooses.
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento) VALUES (40, 1, 1, :d, '000005', 'RD')",
            {{"d", QDate(2026, 2, 1)}});
        sql("INSERT INTO VEN_Footer (IDDoc, SpeseSped) VALUES (40, 7.5)");
        // Row 1 has Qta 10 and QtaFatturata 4, so 6 are still open; an import is expected to offer
        // exactly those 6.
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
            "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale) VALUES (40, 1, 1, 'A01', "
            "'Tavolo', "
            "10, 4, 100, '22', '1.001', 1000, 220, 1220)");
    }
    // A stored order of customer 1 with rows of quantities 5 and 3.
    void ordine(int id, const QDate& data, const QString& numeroDoc) {
        // Type 2 is the order, the same TipoDocumento the first test expects after a save; Chiuso
        // and InEvidenza start at 0.
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, Chiuso, InEvidenza) VALUES (:id, 2, 1, :d, :n, 'RD', 0, 0)",
            {{"id", id}, {"d", data}, {"n", numeroDoc}});
        sql("INSERT INTO VEN_Footer (IDDoc) VALUES (:id)", {{"id", id}});
        // Each row's amounts follow from its quantity at 100 each with 22% VAT, e.g. 5 gives 500
        // taxable, 110 VAT and 610 in total.
        for (auto [riga, qta] : {std::pair{1, 5}, std::pair{2, 3}})
            sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
                "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale) VALUES (:id, :r, 1, 'A01', "
                "'Tavolo', :q, 0, 100, '22', '1.001', :i, :v, :t)",
                {{"id", id}, {"r", riga}, {"q", qta}, {"i", qta * 100}, {"v", qta * 22}, {"t", qta * 122}});
    }
    // A new order of customer 1 with item A01: 2 at 100 less 10 % and 5 %, VAT "22".
    void nuovoOrdine(EditorDocumento& f) {
        // Button 0 starts a new document; the customer must be chosen before rows are entered.
        premi(f, 0);
        sceltaCliente(f);
        scriviCella(f.Fg1, 1, "Descrizione", "A01");
        // Return in the description cell after typing the code fills the row from item A01.
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
        scriviCella(f.Fg1, 1, "Qta", "2");
        scriviCella(f.Fg1, 1, "ValoreUnitario", "100");
        scriviCella(f.Fg1, 1, "Sconto1 %", "10");
        // Worked amounts: 2 × 100 = 200, less 10% is 180, less a further 5% is 171; VAT at 22% is
        // 37.62, total 208.62.
        scriviCella(f.Fg1, 1, "Sconto2 %", "5");
    }
    void salva(EditorDocumento& f) {
        // Any question or message shown during the save is recorded in r; a clean save must show
        // none, and the first message is printed if one appears.
        RisposteProva r;
        // Button 3 saves; afterwards the window must have left edit mode.
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
        EXPECT_FALSE(f.inModifica());
    }
    // Qt's findChild returns nullptr when no check box has that object name.
    QCheckBox* spunta(EditorDocumento& f, const char* nome) { return f.findChild<QCheckBox*>(nome); }
    // "Importa Offerta" with the customer's only open offer taken by a double click.
    void importaOfferta(EditorDocumento& f) {
        // Button 25 opens the offer import window, whose pointer the suite holds in imp.
        premi(f, 25);
        ASSERT_TRUE(imp);
        // Two grid rows means the header row plus one open offer row; a second offer of this
        // customer would make this fail.
        ASSERT_EQ(imp->Fg1->Rows(), 2);
        // The double click takes that row into the order.
        doppioClic(imp->Fg1, 1);
        imp->close();
        // Processes pending deferred deletions so the closed import window is gone before the test
        // goes on. The ASSERTs above return only from this helper, so each caller checks
        // HasFatalFailure().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A trigger refusing every update of the rows: on the order's save, the carrying of the
    // offers' quantities, which comes after head and footer.
    void guasto(bool attivo) {
        // The trigger syntax differs by engine: PostgreSQL needs a plpgsql function and names the
        // table when dropping, while the other engine raises the abort inline.
        const bool pg = db->parametri().motore() == Motore::PostgreSQL;
        // With attivo false the trigger is dropped; on PostgreSQL the function stays, since no
        // test creates it twice.
        if (!attivo)
            sql(pg ? "DROP TRIGGER rifiuta_righe ON VEN_Rows" : "DROP TRIGGER rifiuta_righe");
        else if (pg) {
            sql("CREATE FUNCTION rifiuta_righe() RETURNS trigger LANGUAGE plpgsql AS "
                "$$BEGIN RAISE EXCEPTION 'righe rifiutate'; END$$");
            // BEFORE UPDATE on VEN_Rows leaves inserts alone. Only the step that raises the
            // offer's QtaFatturata fails, after the order's head and footer have been written.
            sql("CREATE TRIGGER rifiuta_righe BEFORE UPDATE ON VEN_Rows FOR EACH ROW EXECUTE FUNCTION "
                "rifiuta_righe()");
        } else {
            sql("CREATE TRIGGER rifiuta_righe BEFORE UPDATE ON VEN_Rows BEGIN SELECT RAISE(ABORT, 'righe "
                "rifiutate'); END");
        }
    }

};

TEST_P(Ordini, PrimoSalvataggioSoloConLeColonneDellOrdine) {
    const int anno = QDate::currentDate().year();
    // The year's counter starts at 0 orders and 9 invoices; the save must raise only the order
    // column.
    sql("INSERT INTO TAB_Numerazioni (Anno, \"2_OrdiniDaCliente\", \"4_FattureEmesse\") VALUES (:a, 0, 9)",
        {{"a", anno}});
    sql("INSERT INTO TAB_BancheAzienda (IDBanca, BancaDefault) VALUES (1, 1)");
    EditorDocumento& f = finestra();
    nuovoOrdine(f);
    // Text6 shows the taxable total, 171 as worked out in nuovoOrdine.
    EXPECT_EQ(testo(f, "Text6"), "€ 171,00");
    // The ID is read before the save because the new order already has a head row reserved under
    // it.
    const int id = int(f.ID.toLongLong());
    salva(f);
    const Parametri k{{"id", id}};
    EXPECT_EQ(valore("SELECT TipoDocumento FROM VEN_Head WHERE IDDoc = :id", k), "2");
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", k), "000001");
    EXPECT_DOUBLE_EQ(numero("SELECT TotImponibile FROM VEN_Head WHERE IDDoc = :id", k), 171);
    EXPECT_DOUBLE_EQ(numero("SELECT TotImposta FROM VEN_Head WHERE IDDoc = :id", k), 37.62);
    EXPECT_DOUBLE_EQ(numero("SELECT TotDocumento FROM VEN_Head WHERE IDDoc = :id", k), 208.62);
    EXPECT_EQ(valore("SELECT Chiuso FROM VEN_Head WHERE IDDoc = :id", k), "0");
    EXPECT_EQ(valore("SELECT InEvidenza FROM VEN_Head WHERE IDDoc = :id", k), "0");
    // No delivery date was entered, so the stored DataEvasione is expected to be the current date.
    EXPECT_EQ(valore("SELECT DataEvasione FROM VEN_Head WHERE IDDoc = :id", k),
              QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(valore("SELECT IDBancaDitta FROM VEN_Head WHERE IDDoc = :id", k), "<null>")
        << "no default bank";
    EXPECT_EQ(valore("SELECT CodIVA1 FROM VEN_Footer WHERE IDDoc = :id", k), "22");
    EXPECT_DOUBLE_EQ(numero("SELECT Imponibile1 FROM VEN_Footer WHERE IDDoc = :id", k), 171);
    EXPECT_DOUBLE_EQ(numero("SELECT Aliquota1 FROM VEN_Footer WHERE IDDoc = :id", k), 37.62);
    // TotNumColli is compared as a number so that 0, 0.0 and a null that reads as 0 all pass.
    EXPECT_EQ(valore("SELECT TotNumColli FROM VEN_Footer WHERE IDDoc = :id", k).toDouble(), 0);
    EXPECT_EQ(valore("SELECT IDagente FROM VEN_Footer WHERE IDDoc = :id", k), "2");
    EXPECT_EQ(valore("SELECT IDIndirizzoMerce FROM VEN_Footer WHERE IDDoc = :id", k), "<null>");
    // The first order of a counter at 0 gets number 1, stored as "000001".
    EXPECT_EQ(valore("SELECT \"2_OrdiniDaCliente\" FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno}}),
              "1");
    EXPECT_EQ(valore("SELECT \"4_FattureEmesse\" FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno}}), "9");
    // Saving an order writes no stock, accounting or due-date rows under its ID.
    EXPECT_EQ(conta("SELECT IDDoc FROM MAG_Head WHERE IDDoc = :id", k), 0);
    EXPECT_EQ(conta("SELECT IDDoc FROM PrimaNota_Head WHERE IDDoc = :id", k), 0);
    EXPECT_EQ(conta("SELECT IDDoc FROM Scadenze WHERE IDDoc = :id", k), 0);

    // A later save writes the order's own columns and leaves the others as stored.
    ordine(5, QDate(anno, 1, 5), "");
    // Order 5 is given a stored taxable total of 800 so that opening it shows the stored value
    // rather than one worked out from its 5 + 3 rows.
    sql("UPDATE VEN_Head SET TotImponibile = 800 WHERE IDDoc = 5");
    // These columns are not part of the order window; the checks after the second save show they
    // are left unchanged.
    sql("UPDATE VEN_Head SET Suffisso = '/X', CodDep = 'D1', ScadenzeInFattura = 1, IdNoteArticoli = 9 "
        "WHERE IDDoc = :id",
        k);
    apri(f, 5);
    // Opening an order with no stored amount to pay leaves that box empty.
    EXPECT_EQ(testo(f, "Text35"), "") << "no amount to pay stored";
    EXPECT_EQ(testo(f, "Text6"), "€ 800,00");
    apri(f, id);
    EXPECT_EQ(testo(f, "Text37"), "9");
    EXPECT_FALSE(casella(f, "Text37")->isVisible());
    // Button 1 puts the stored order back into edit mode.
    premi(f, 1);
    // Check3 maps to InEvidenza and Cal4 to DataEvasione, as the checks after the save show.
    spunta(f, "Check3")->setChecked(true);
    f.findChild<CasellaData*>("Cal4")->impostaValore(QDate(anno, 12, 24));
    struct Caso {
        const char* casella;
        const char* digitato;
        const char* mostrato;
    };
    // Letters in a package or weight box give "00,00" at once, in an amount box "0".
    for (const Caso& c : {Caso{"Text20", "abc", "00,00"}, Caso{"Text12", "xy", "€ 00,00"},
                          Caso{"Text9", "l'ordine", "l'ordine"}}) {
        // Labels the failure with the box's name, since all three cases run through the same
        // assertions.
        SCOPED_TRACE(c.casella);
        scrivi(f, c.casella, QString::fromUtf8(c.digitato));
        EXPECT_EQ(testo(f, c.casella), QString::fromUtf8(c.mostrato));
    }
    // A number typed over the whole box, separator included, stays.
    casella(f, "Text21")->selectAll();
    QTest::keyClicks(casella(f, "Text21"), "2,5");
    EXPECT_EQ(testo(f, "Text21"), "2,5");
    salva(f);
    // Evidence and delivery date now hold what was entered in this edit.
    EXPECT_EQ(valore("SELECT InEvidenza FROM VEN_Head WHERE IDDoc = :id", k), "1");
    EXPECT_EQ(valore("SELECT DataEvasione FROM VEN_Head WHERE IDDoc = :id", k),
              QDate(anno, 12, 24).toString("yyyy-MM-dd"));
    EXPECT_EQ(valore("SELECT NostroRif FROM VEN_Head WHERE IDDoc = :id", k), "l'ordine");
    // The columns set outside the window read back "/X|D1|1|9": the save did not overwrite them.
    EXPECT_EQ(valore("SELECT Suffisso || '|' || CodDep || '|' || ScadenzeInFattura || '|' || IdNoteArticoli "
                     "FROM VEN_Head WHERE IDDoc = :id",
                     k),
              "/X|D1|1|9");
    EXPECT_EQ(valore("SELECT TotNumColli FROM VEN_Footer WHERE IDDoc = :id", k).toDouble(), 0);
    // The "2,5" typed in Text21 is stored as a net weight of 2.5.
    EXPECT_EQ(valore("SELECT TotPesoNetto FROM VEN_Footer WHERE IDDoc = :id", k).toDouble(), 2.5);
    // A re-save keeps the number and the counter; only the first save takes a new number.
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", k), "000001");
    EXPECT_EQ(valore("SELECT \"2_OrdiniDaCliente\" FROM TAB_Numerazioni WHERE Anno = :a", {{"a", anno}}),
              "1");
}

TEST_P(Ordini, TotaliConSpeseScontoEAccontoEIvaSulleSpeseDiQuestoOrdine) {
    // The stamp VAT code is set to 22, so any VAT on these charges uses the same rate as the row.
    sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
    ordine(5, QDate(2026, 3, 1), "000001");
    sql("UPDATE VEN_Footer SET SpeseIncasso = 50 WHERE IDDoc = 5");
    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    // The row's amounts are written straight into the grid, without item lookup or discounts, so
    // that only the footer boxes move the totals.
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("CodIVA"), "22");
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Imponibile"), "100");
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Imposta"), "22");
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Totale"), "122");
    for (auto [c, v] : {std::pair{"Text13", "10"}, std::pair{"Text12", "2"}, std::pair{"Text38", "5"},
                        std::pair{"Text39", "3"}, std::pair{"Text36", "50"}})
        scrivi(f, c, v);
    // Text6 shows 110, the row's 100 plus the 10 typed in Text13, and Text7 shows 22% of that,
    // 24.20.
    EXPECT_EQ(testo(f, "Text6"), "€ 110,00");
    EXPECT_EQ(testo(f, "Text7"), "€ 24,20");
    EXPECT_EQ(testo(f, "Text8"), "€ 128,20");
    // Text35 is the total shown, 128.20, less the 50 typed in Text36, giving 78.20.
    EXPECT_EQ(testo(f, "Text35"), "€ 78,20");
    const int id = int(f.ID.toLongLong());
    const Parametri k{{"id", id}};
    salva(f);
    // Stamp duty and cash discount stay out of the stored total.
    EXPECT_DOUBLE_EQ(numero("SELECT TotImponibile FROM VEN_Head WHERE IDDoc = :id", k), 110);
    EXPECT_DOUBLE_EQ(numero("SELECT TotImposta FROM VEN_Head WHERE IDDoc = :id", k), 24.2);
    EXPECT_DOUBLE_EQ(numero("SELECT TotDocumento FROM VEN_Head WHERE IDDoc = :id", k), 134.2);
    EXPECT_DOUBLE_EQ(numero("SELECT TotDaPagare FROM VEN_Head WHERE IDDoc = :id", k), 78.2);
    EXPECT_EQ(testo(f, "Text8"), "€ 134,20") << "the box shows the stored total";

    // Viewed after an order with other collection costs and saved unchanged: its own VAT.
    apri(f, 5);
    apri(f, id);
    premi(f, 1);
    salva(f);
    EXPECT_DOUBLE_EQ(numero("SELECT TotImposta FROM VEN_Head WHERE IDDoc = :id", k), 24.2);
}

TEST_P(Ordini, OffertaRiportataUnaVoltaRestituitaAllEliminazioneEGuastoSenzaTracce) {
    const int anno = QDate::currentDate().year();
    offerta();
    // Reads how much of the offer's row 1 is taken so far; it starts at the seeded 4.
    auto presa = [this] {
        return numero("SELECT QtaFatturata FROM VEN_Rows WHERE IDDoc = 40 AND IDRiga = 1");
    };
    EditorDocumento& f = finestra();
    premi(f, 0);
    // Without a customer the import refuses.
    {
        RisposteProva r;
        // Before a customer is chosen, button 25 shows exactly one message and opens nothing.
        premi(f, 25);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Importazione Offerta");
        EXPECT_EQ(r.richieste[0].intestazione, "Necessario il cliente:");
        EXPECT_EQ(r.richieste[0].testo,
                  "Occorre inserire prima il cliente per effettuare la procedura di importazione Offerta");
    }
    sceltaCliente(f);
    importaOfferta(f);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(f.Fg1->Rows(), 2);
    // Only the open part is imported: 10 offered − 4 taken = 6, and the row is linked to offer 40.
    EXPECT_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Qta")), 6);
    EXPECT_EQ(cella(f.Fg1, 1, "LinkDocHead"), "40");
    EXPECT_EQ(testo(f, "Text37"), "") << "the offer's shipping costs are no role of the order";
    const int id = int(f.ID.toLongLong());
    const Parametri k{{"id", id}};

    // A failure after the footer is written stores nothing and keeps the edit.
    const QStringList prima = tracce();
    guasto(true);
    {
        RisposteProva r;
        // The save is refused with a message containing the trigger's text; head and footer were
        // already written, so they must be undone as well.
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_TRUE(r.richieste[0].testo.contains("righe rifiutate")) << r.richieste[0].testo.toStdString();
    }
    EXPECT_EQ(tracce(), prima);
    EXPECT_EQ(presa(), 4);
    // No numbering row exists for this year yet, and the failed save must not create one.
    EXPECT_EQ(contatore(anno), "<null>");
    EXPECT_TRUE(f.inModifica());
    // The window stays in edit mode with the imported 6, so the user can save again.
    EXPECT_EQ(f.Fg1->ValueMatrix(1, f.Fg1->ColIndex("Qta")), 6);
    guasto(false);

    salva(f);
    // The successful save raises the offer's taken quantity by 6, from 4 to 10.
    EXPECT_EQ(presa(), 10);
    premi(f, 1);
    salva(f);
    EXPECT_EQ(presa(), 10) << "carried once, at the first save";

    {
        // OK answers the delete confirmation; the check below expects exactly that one question.
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Ordini da Cliente");
        EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
    }
    // Deleting gives the 6 back, so the offer is at 4 again, and the order's rows in all four
    // tables are gone.
    EXPECT_EQ(presa(), 4);
    for (const char* tabella : {"VEN_Head", "VEN_Footer", "VEN_Rows", "Note"})
        EXPECT_EQ(conta(QString("SELECT IDDoc FROM %1 WHERE IDDoc = :id").arg(tabella), k), 0) << tabella;
    // This order had the year's only and highest number, so the counter goes back from 1 to 0.
    EXPECT_EQ(contatore(anno), "0") << "its number, the year's last, went back";
}

// Rows without an item code (services) carry like coded ones: once whatever the re-saves, by what
// changed when the quantity of a row still open does, and all of it given back at the delete.
TEST_P(Ordini, RigheSenzaCodiceRiportateUnaVoltaERestituite) {
    // Offer 41 has two service rows, of type 2 and without an item code: 3 and 2 pieces, each at
    // 50.
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
        "CodPagamento) VALUES (41, 1, 1, :d, '000006', 'RD')",
        {{"d", QDate(2026, 2, 1)}});
    sql("INSERT INTO VEN_Footer (IDDoc) VALUES (41)");
    for (auto [riga, qta] : {std::pair{1, 3}, std::pair{2, 2}})
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
            "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale) VALUES (41, :r, 2, NULL, "
            "'Montaggio', :q, 0, 50, '22', '1.001', :i, :v, :t)",
            {{"r", riga}, {"q", qta}, {"i", qta * 50}, {"v", qta * 11}, {"t", qta * 61}});
    auto presa = [this] {
        return valore("SELECT SUM(QtaFatturata) FROM VEN_Rows WHERE IDDoc = 41").toDouble();
    };
    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    importaOfferta(f);
    ASSERT_FALSE(HasFatalFailure());
    const int id = int(f.ID.toLongLong());
    // Importing must leave the offer's two rows in place rather than move them.
    ASSERT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = 41"), 2);
    // The first row keeps 2 of its 3, so it stays open; the second is carried whole.
    scriviCella(f.Fg1, 1, "Qta", "2");
    salva(f);
    // Both imported rows keep type 2 and the link to offer 41.
    ASSERT_EQ(valore("SELECT COUNT(*) FROM VEN_Rows WHERE IDDoc = :id AND LinkDocHead = 41 AND TipoRiga = 2",
                            {{"id", id}}),
              "2");
    // Taken after the first save: 2 from row 1 plus 2 from row 2, totalling 4.
    EXPECT_EQ(presa(), 4);
    for (int i = 0; i < 3; ++i) {
        premi(f, 1);
        salva(f);
        EXPECT_EQ(presa(), 4) << "re-save " << i + 1;
    }
    // A quantity changed in an edit moves the open source row by the difference.
    premi(f, 1);
    // Lowering row 1 from 2 to 1 takes 1 off the open source row, so the sum goes from 4 to 3.
    scriviCella(f.Fg1, 1, "Qta", "1");
    salva(f);
    EXPECT_EQ(presa(), 3);
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
    }
    // The delete gives back everything taken, 1 + 2, so the sum is 0.
    EXPECT_EQ(presa(), 0);
}

// An offer's service row of 10: the order keeps 4 and is saved; the offer is then closed by "Non
// Fatturare" in its window; the order lowered to 3 and saved again leaves the row closed, and
// the order's delete gives back its 3. An order that carried all 10 closed nothing: lowered to
// 3 it leaves 7 open, and its delete gives back the 3.
TEST_P(Ordini, RigaDellOffertaChiusaNonSiRiapreAlNuovoSalvataggio) {
    // Both cases share one body; the data is emptied at the start of each pass, so the second pass
    // does not see the first pass's order.
    for (const bool nonFatturare : {true, false}) {
        SCOPED_TRACE(nonFatturare ? "Non Fatturare" : "carried whole");
        // Rows first, then footers, then heads, so that no row is left pointing at a deleted head.
        sql("DELETE FROM VEN_Rows");
        sql("DELETE FROM VEN_Footer");
        sql("DELETE FROM VEN_Head");
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, Chiuso) VALUES (42, 1, 1, :d, '000007', 'RD', 0)",
            {{"d", QDate(2026, 2, 1)}});
        sql("INSERT INTO VEN_Footer (IDDoc) VALUES (42)");
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
            "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale) VALUES (42, 1, 2, NULL, "
            "'Manutenzione', 10, 0, 50, '22', '1.001', 500, 110, 610)");
        auto presa = [this] {
            return numero("SELECT QtaFatturata FROM VEN_Rows WHERE IDDoc = 42 AND IDRiga = 1");
        };
        EditorDocumento& f = finestra();
        premi(f, 0);
        sceltaCliente(f);
        importaOfferta(f);
        ASSERT_FALSE(HasFatalFailure());
        if (nonFatturare)
            scriviCella(f.Fg1, 1, "Qta", "4");
        salva(f);
        EXPECT_EQ(presa(), nonFatturare ? 4 : 10);
        if (nonFatturare) {
            // The offer is opened in its own window, filled through the form's edit query for ID
            // 42.
            std::unique_ptr<EditorDocumento> offerta(finestraOfferte().crea());
            offerta->ID = "42";
            objForm().RSxModifica(offerta.get(), DocumentiVendita::queryDocumento(FamigliaDocumento::Vendite),
                                  {{"ID", 42}});
            offerta->show();
            {
                RisposteProva r; // the offer was imported: the notice, and the edit goes on
                // The offer was imported, so entering edit mode shows one notice, and the edit
                // continues.
                premi(*offerta, 1);
            }
            // Check2 on the offer is the "Non Fatturare" tick; saving the offer with it set brings
            // the row's taken quantity up to all 10.
            QTest::keyClick(spunta(*offerta, "Check2"), Qt::Key_Space);
            ASSERT_TRUE(spunta(*offerta, "Check2")->isChecked());
            salva(*offerta);
            EXPECT_EQ(presa(), 10);
        }

        premi(f, 1);
        scriviCella(f.Fg1, 1, "Qta", "3");
        // Lowering the order from 4 to 3 would normally give back 1; a row closed by the offer
        // must stay at 10.
        salva(f);
        if (nonFatturare) {
            EXPECT_EQ(presa(), 10) << "the closed row stays closed";
            // ImportazioneRighe's open-rows query for source 1 finds no open row in offer 42 once
            // it is closed, and one open row in the other case.
            EXPECT_EQ(conta(ImportazioneRighe::queryRigheAperte(ImportazioneRighe::fonte(1)), {{"ID", 42}}), 0);
        } else {
            // The row carried whole, 10, moves by the change of −7 down to 3 and opens again.
            EXPECT_EQ(presa(), 3) << "the row carried whole moves by the change";
            EXPECT_EQ(conta(ImportazioneRighe::queryRigheAperte(ImportazioneRighe::fonte(1)), {{"ID", 42}}), 1);
        }
        {
            RisposteProva r({Messaggi::OK});
            premi(f, 2);
        }
        // After the delete the closed row is at 10 − 3 = 7, and the other is at 3 − 3 = 0.
        EXPECT_EQ(presa(), nonFatturare ? 7 : 0) << "the order's 3 given back";
    }
}

TEST_P(Ordini, ChiudiOrdineChiedeEChiudeTutteLeRighe) {
    ordine(5, QDate(2026, 3, 1), "000001");
    EditorDocumento& f = finestra();
    apri(f, 5);
    premi(f, 1);
    // Check2 on the order is its "close" tick; ticking it asks a yes/no question first.
    QCheckBox* chiudi = spunta(f, "Check2");
    {
        RisposteProva r({Messaggi::No});
        QTest::mouseClick(chiudi, Qt::LeftButton);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::SiNo);
        EXPECT_EQ(r.richieste[0].titolo, "OrdiniDaCliente");
        EXPECT_EQ(r.richieste[0].testo,
                  "Attenzione! Abilitando questo flag il documento non potrà più essere importato per la "
                  "fatturazione. Sarà necessario cancellare e reinserire il documento.\r\nProseguire?");
    }
    // Answering No leaves the box unticked.
    EXPECT_FALSE(chiudi->isChecked());
    {
        RisposteProva r({Messaggi::Si});
        QTest::mouseClick(chiudi, Qt::LeftButton);
    }
    ASSERT_TRUE(chiudi->isChecked());
    // Not stored yet: it can be unticked and ticked again.
    chiudi->click();
    EXPECT_FALSE(chiudi->isChecked());
    {
        RisposteProva r({Messaggi::Si});
        QTest::mouseClick(chiudi, Qt::LeftButton);
    }
    salva(f);
    EXPECT_EQ(valore("SELECT Chiuso FROM VEN_Head WHERE IDDoc = 5"), "1");
    // Closing on save sets every row's taken quantity to its full quantity, e.g. row 2 to 3, so
    // none is left open.
    EXPECT_EQ(valore("SELECT SUM(Qta - QtaFatturata) FROM VEN_Rows WHERE IDDoc = 5").toDouble(), 0);
    EXPECT_DOUBLE_EQ(numero("SELECT QtaFatturata FROM VEN_Rows WHERE IDDoc = 5 AND IDRiga = 2"), 3);
    // Stored as closed: unticking ticks it again at once.
    premi(f, 1);
    ASSERT_TRUE(chiudi->isChecked());
    // Once stored as closed, the tick cannot be removed: the box is checked again at once.
    chiudi->click();
    EXPECT_TRUE(chiudi->isChecked());
    {
        RisposteProva r({Messaggi::OK});
        // Button 4 leaves the edit; OK answers the question it raises.
        premi(f, 4);
    }

    // An invoice no longer offers the order.
    QPointer<EditorDocumento> fattura = new FattureEmesse(objForm());
    premi(*fattura, 0);
    sceltaCliente(*fattura);
    premi(*fattura, 11);
    ASSERT_TRUE(imp);
    // One grid row is the header alone.
    EXPECT_EQ(imp->Fg1->Rows(), 1);
    imp->close();
    RisposteProva r({Messaggi::OK});
    // Closing the invoice asks a question that OK answers; the QPointer makes sure the window is
    // deleted only if it still exists.
    fattura->close();
    delete fattura.data();
}

TEST_P(Ordini, OrdineImportatoAvvisaInModificaENonSiElimina) {
    ordine(5, QDate(2026, 3, 1), "000001");
    // The suite's invoice helper writes document 9; it is then retyped to 4 and its rows are
    // linked to order 5 row 1, so order 5 counts as imported.
    fattura(9, QDate(2026, 3, 2), "000001"); // an order of the suite's kind: the later document
    sql("UPDATE VEN_Head SET TipoDocumento = 4 WHERE IDDoc = 9");
    sql("UPDATE VEN_Rows SET LinkDocHead = 5, LinkDocRow = 1 WHERE IDDoc = 9");
    EditorDocumento& f = finestra();
    apri(f, 5);
    {
        RisposteProva r;
        premi(f, 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "OrdiniDaCliente");
        EXPECT_EQ(r.richieste[0].intestazione, "Ordine importato in DDT o Fattura:");
        EXPECT_EQ(
            r.richieste[0].testo,
            "Non sarà possibile modificare o eliminare le righe i cui articoli sono stati già importati "
            "in un DDT o fattura.\r\nE' necessario eliminare il DDT o la fattura relativa per effettuare "
            "l'operazione di modifica o eliminazione.");
    }
    // Entering edit shows the notice once, but the window stays in edit mode.
    EXPECT_TRUE(f.inModifica()) << "the notice blocks nothing";
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    {
        RisposteProva r;
        // Deleting a linked order is refused with one message, and both of its rows stay stored.
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Ordini da Cliente");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare l'Ordine da Cliente:");
        EXPECT_EQ(r.richieste[0].testo, "Esiste un documento collegato a quello corrente");
    }
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = 5"), 2);
    // The order's own tools.
    for (int id : {25, 29, 33, 24, 34})
        EXPECT_TRUE(f.ActiveBar21->esiste(id)) << id;
    for (int id : {9, 10, 11, 30, 31, 32})
        EXPECT_FALSE(f.ActiveBar21->esiste(id)) << id;
    EXPECT_EQ(f.ActiveBar21->Tools(29).ToolTipText(), "Dettaglio ordine");
    EXPECT_EQ(f.fincati->toolTip(), "Fincati disponibili");
    QUrl guida;
    // The hook records the address instead of opening it; it is cleared afterwards because the
    // lambda refers to the local guida.
    Modulo::impostaApriIndirizzo([&](const QUrl& u) { guida = u; });
    // Button 24 opens the video guide page.
    premi(f, 24);
    Modulo::impostaApriIndirizzo({});
    EXPECT_TRUE(guida.toString().endsWith("/help-video-guide-primo-utilizzo-corvella.aspx"))
        << guida.toString().toStdString();
}

TEST_P(Ordini, EliminaRestituisceIlNumeroSoloSeEIlPiuAlto) {
    const int anno = QDate::currentDate().year();
    for (int i = 1; i <= 3; ++i)
        ordine(i, QDate(anno, 1, i), QString("00000%1").arg(i));
    sql("INSERT INTO TAB_Numerazioni (Anno, \"2_OrdiniDaCliente\") VALUES (:a, 3)", {{"a", anno}});
    EditorDocumento& f = finestra();
    // Deleting 1 leaves the counter at 3, since it is not the highest; deleting 3 then lowers it
    // to 2.
    for (int id : {1, 3}) {
        apri(f, id);
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
    }
    EXPECT_EQ(contatore(anno), "2");
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head"), 1);
}

TEST_P(Ordini, DuePostazioniPrendonoNumeriDiversi) {
    const ProfiloDocumento p = profilo();
    QStringList numeri[2];
    // Both stations run the same body, each through its own form; n is 0 or 1.
    ASSERT_TRUE(db->dalleDuePostazioni([&](QN7Form& form, int n) {
        for (int i = 0; i < 5; ++i) {
            DocumentoDaSalvare d;
            // Document IDs 100–104 for station 0 and 110–114 for station 1, so no two saves share
            // a head.
            d.testa.idDoc = 100 + n * 10 + i;
            d.testa.idAnagrafica = 1;
            d.testa.dataDocumento = QDate(2026, 6, 1);
            d.colonne = {false, false, false, false, true, true, true};
            // Each save returns the number it took; all ten are collected to check that none
            // repeats.
            numeri[n] << SalvataggioDocumento::salva(form, d, p.regole);
        }
    }));
    QSet<QString> tutti;
    for (const QStringList& l : numeri)
        for (const QString& n : l)
            tutti.insert(n);
    // Ten distinct numbers and a 2026 counter of 10 means no number was taken twice, and none was
    // lost between the stations.
    EXPECT_EQ(tutti.size(), 10);
    EXPECT_EQ(valore("SELECT \"2_OrdiniDaCliente\" FROM TAB_Numerazioni WHERE Anno = 2026"), "10");
}

TEST_P(Ordini, DuplicaCopiaLeRigheSenzaLegamiEStampaIDueReport) {
    offerta();
    ordine(5, QDate(2026, 3, 1), "000001");
    // The source order is closed and marked as evidence, and row 1 is linked to offer 40 with 5
    // taken; the duplicate must carry none of this.
    sql("UPDATE VEN_Head SET Chiuso = 1, InEvidenza = 1 WHERE IDDoc = 5");
    sql("UPDATE VEN_Rows SET LinkDocHead = 40, LinkDocRow = 1, QtaFatturata = 5 WHERE IDDoc = 5 AND IDRiga = "
        "1");
    // Row 2 becomes a text row of type 3, whose description must appear in both printouts.
    sql("UPDATE VEN_Rows SET TipoRiga = 3, Descrizione = 'Consegna al piano' WHERE IDDoc = 5 AND IDRiga = 2");
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (5, 1, 1, 'Noce')");

    // Printing: the chosen layout becomes the default, the detail keeps none.
    ASSERT_TRUE(copiaModello("Rpt/Fincati/OrdiniDaCliente/Ordine.rpt"));
    ASSERT_TRUE(copiaModello("Rpt/Fincati/OrdiniDaCliente/DettOrd.rpt"));
    EditorDocumento& f = finestra();
    apri(f, 5);
    // The report's pages as text: each shows its page count, the order and its text row.
    auto stampato = [](const char* titolo, const char* testo) {
        Report* viewer = Report::aperta();
        if (!viewer)
            return false;
        EXPECT_EQ(viewer->windowTitle(), titolo);
        const QStringList pagine = pagineDelPdf(viewer->pdf());
        EXPECT_EQ(pagine.size(), 1);
        return !pagine.isEmpty() && pagine[0].contains("Pagina 1 di 1") && pagine[0].contains("000001") &&
               pagine[0].contains("Consegna al piano") && pagine[0].contains(testo);
    };
    // Selecting Ordine.rpt and printing with button 6 stores it as the default layout for orders.
    f.fincati->setCurrentIndex(f.fincati->findText("Ordine.rpt"));
    {
        RisposteProva r;
        premi(f, 6);
    }
    EXPECT_TRUE(stampato("Stampa OrdiniDaCliente", "Ordine da cliente"));
    EXPECT_EQ(valore("SELECT \"2_OrdiniDaCliente\" FROM Report_Default"), "Ordine.rpt");
    // The stored default is changed so that the detail print, button 29, can be seen to leave it
    // untouched.
    sql("UPDATE Report_Default SET \"2_OrdiniDaCliente\" = 'Altro.rpt'");
    {
        RisposteProva r;
        premi(f, 29);
    }
    EXPECT_TRUE(stampato("Stampa Dettaglio OrdineDaCliente", "Da evadere"));
    EXPECT_EQ(valore("SELECT \"2_OrdiniDaCliente\" FROM Report_Default"), "Altro.rpt");

    // Button 34 duplicates the open order into a new one in edit mode; its ID is expected to be
    // 41.
    premi(f, 34);
    ASSERT_TRUE(f.inModifica());
    const int nuovo = int(f.ID.toLongLong());
    ASSERT_EQ(nuovo, 41);
    // The number box is empty and disabled until the save, and the delivery date is reset to
    // today.
    EXPECT_EQ(testo(f, "Text3"), "");
    EXPECT_FALSE(casella(f, "Text3")->isEnabled());
    EXPECT_EQ(f.findChild<CasellaData*>("Cal4")->valore(), QDate::currentDate());
    EXPECT_FALSE(spunta(f, "Check2")->isChecked());
    EXPECT_FALSE(spunta(f, "Check3")->isChecked());
    // Duplicate is disabled while the copy is being edited.
    EXPECT_FALSE(f.ActiveBar21->Tools(34).isEnabled());
    ASSERT_EQ(f.Fg1->Rows(), 3);
    // Three grid rows, header plus two; the links of row 1 are cleared to 0, but its quantity of 5
    // is kept.
    EXPECT_EQ(cella(f.Fg1, 1, "LinkDocHead"), "0");
    EXPECT_EQ(cella(f.Fg1, 1, "LinkDocRow"), "0");
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "5");
    EXPECT_EQ(righeGriglia(f.Fg1), QStringList({"1:Tavolo", "2:Consegna al piano"}));
    EXPECT_EQ(cella(f.Fg1, 2, "Tipo"), "3");
    EXPECT_EQ(cella(f.Fg1, 2, "Articolo"), "A01");
    // The text row carries no quantity, price, VAT or amount.
    for (const char* c : {"Qta", "ValoreUnitario", "CodIVA", "Imponibile"})
        EXPECT_EQ(cella(f.Fg1, 2, c), "") << c;
    {
        RisposteProva r({Messaggi::OK});
        // Leaving the duplicate without saving removes the head and rows reserved for it.
        premi(f, 4);
    }
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDDoc = :id", {{"id", nuovo}}), 0);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = :id", {{"id", nuovo}}), 0);

    // "Duplica" while a new order is being written: its reserved head goes first.
    premi(f, 0);
    // Duplicate pressed while a new, empty order is open: that order's reserved head, with no
    // customer, is removed first.
    premi(f, 34);
    ASSERT_TRUE(f.inModifica());
    // The only head without a customer is the duplicate's.
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDAnagrafica IS NULL"), 1) << "only the new one";
    RisposteProva r({Messaggi::OK});
    // Leaving the duplicate removes its head too, so no customerless heads remain.
    premi(f, 4);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDAnagrafica IS NULL"), 0);
}

TEST_P(Ordini, NumeroDellAnnoNuovoPresoAlSalvataggio) {
    const int anno = QDate::currentDate().year();
    ordine(5, QDate(anno, 2, 10), "000004");
    // Order 6 sits in next year, whose counter is at 7; this year's counter is at 4.
    ordine(6, QDate(anno + 1, 1, 3), "000003");
    sql("INSERT INTO TAB_Numerazioni (Anno, \"2_OrdiniDaCliente\") VALUES (:a, 4)", {{"a", anno}});
    sql("INSERT INTO TAB_Numerazioni (Anno, \"2_OrdiniDaCliente\") VALUES (:a, 7)", {{"a", anno + 1}});
    EditorDocumento& f = finestra();
    apri(f, 5);
    premi(f, 1);
    auto* cal2 = f.findChild<CasellaData*>("Cal2");
    // The focus-in event is sent first, as a user's click into the box would be, before the date
    // is changed.
    QFocusEvent entra(QEvent::FocusIn);
    QApplication::sendEvent(cal2, &entra);
    // Moving the date into next year shows the next number of that year, 7 + 1 = 8, without taking
    // it: the counter stays at 7.
    cal2->impostaValore(QDate(anno + 1, 1, 15));
    EXPECT_EQ(testo(f, "Text3"), "000008") << "a preview only";
    EXPECT_EQ(contatore(anno + 1), "7");
    // The save takes 000008 and raises next year's counter to 8.
    salva(f);
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = 5"), "000008");
    EXPECT_EQ(contatore(anno + 1), "8");

}

// Each test runs for every engine in motoriProva(), in the order window given by finestraOrdini(),
// with names made by nomeProvaFatture.
INSTANTIATE_TEST_SUITE_P(Finestre, Ordini,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::Values(finestraOrdini())),
                         nomeProvaFatture);

} // namespace
