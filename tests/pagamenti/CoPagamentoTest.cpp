/*
 * Drives the payment-term window through its fields, grid and toolbar against the fixture's
 * database, and checks what reaches the head and instalment tables. The Pagamenti helpers seed
 * terms directly with SQL, open the window on one the same way the main window does, and run the
 * grid's add and delete tools. They also read stored rows back, and add or drop a trigger that
 * makes head inserts fail. Every test presses bar buttons through premi and answers the dialogs
 * raised through RisposteProva, whose recorded requests are then checked. Across the tests, premi
 * 0 starts a new term, 1 edits, 2 deletes, 3 saves and 4 cancels, as the dialogs and database
 * checks show.
 */
#include "ProvaPagamenti.h"

#include "ActiveBar.h"
#include "CoPagamento.h"
#include "FlexGrid.h"
#include "Globali.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <utility>

namespace {

using Tipo = Messaggi::Tipo;

class Pagamenti : public ProvaPagamenti {
protected:
    // A stored term with instalments of the given days.
    void termine(const QString& codice, const QList<int>& giorni) {
        // NrRate is set to the number of days given, so an empty list makes a term with zero
        // instalments, as "RD" uses.
        sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
            "TipoGestioneIva) VALUES (:c, :d, :n, 0, 0)",
            {{"c", codice}, {"d", "Termine " + codice}, {"n", int(giorni.size())}});
        // Rows are numbered from 1 and stored with type 3, which rate() later tells apart from the
        // 5 that rows added in the window receive.
        for (int i = 0; i < giorni.size(); ++i)
            sql("INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
                "IDTipologiaPagamento) VALUES (:c, :n, :g, 0, 3)",
                {{"c", codice}, {"n", i + 1}, {"g", giorni[i]}});
    }
    // The window on a stored term, as the main window opens it.
    static void apri(CoPagamento& f, const QString& codice) {
        // ID is set as well as passed to the query; the save test later reads ID back to learn
        // which term the window holds.
        f.ID = codice;
        objForm().RSxModifica(&f,
                              "SELECT CodPagamento,Descrizione,NrRate,SpeseIncasso,TipoGestioneIva FROM "
                              "TAB_CondizioniPagamentoHead WHERE CodPagamento = :ID",
                              {{"ID", codice}});
    }
    // Tool 0 of the grid's bar adds a row; in browse mode it changes nothing, as
    // RigheRinumerateAnnullateESalvate checks.
    static void aggiungi(CoPagamento& f) { f.ActiveBar22->Tools(0).trigger(); }
    // The row to delete is chosen by making it the grid's current row before tool 1 runs.
    static void eliminaRiga(CoPagamento& f, int riga) {
        f.Fg1->setRow(riga);
        f.ActiveBar22->Tools(1).trigger();
    }
    // The rows of a term as "number:days:type" in number order.
    QStringList rate(const QString& codice) {
        RecordsetPtr rs =
            form.GetRecordset("SELECT NrRata, GgRata, IDTipologiaPagamento FROM "
                              "TAB_CondizioniPagamentoRows WHERE CodPagamento = :c ORDER BY NrRata",
                              {{"c", codice}});
        QStringList r;
        for (; !rs->Eof(); rs->MoveNext())
            r << rs->testo("NrRata") + ":" + rs->testo("GgRata") + ":" + rs->testo("IDTipologiaPagamento");
        return r;
    }
    static QStringList righeGriglia(CoPagamento& f) {
        QStringList r;
        // Row 0 is the grid's header, so the loop starts at 1; three added instalments make Rows()
        // return 4.
        for (int i = 1; i < f.Fg1->Rows(); ++i)
            r << cella(f.Fg1, i, "Rata") + ":" + cella(f.Fg1, i, "Giorni");
        return r;
    }
    // Makes every insert of a head fail, as a database that refuses the row would.
    void rifiutaTestate(bool rifiuta) {
        // PostgreSQL needs a trigger function and the DROP TRIGGER ... ON form, while the other
        // branch uses SQLite's inline RAISE(ABORT). Calls must pair, true then false, because the
        // trigger name is fixed and creating it twice fails.
        const bool pg = db->parametri().motore() == Motore::PostgreSQL;
        if (rifiuta && pg) {
            sql("CREATE FUNCTION rifiuta_testata() RETURNS trigger LANGUAGE plpgsql AS "
                "$$BEGIN RAISE EXCEPTION 'testata rifiutata'; END$$");
            sql("CREATE TRIGGER rifiuta_testata BEFORE INSERT ON TAB_CondizioniPagamentoHead FOR EACH ROW "
                "EXECUTE FUNCTION rifiuta_testata()");
        } else if (rifiuta) {
            sql("CREATE TRIGGER rifiuta_testata BEFORE INSERT ON TAB_CondizioniPagamentoHead "
                "BEGIN SELECT RAISE(ABORT, 'testata rifiutata'); END");
        } else if (pg) {
            sql("DROP TRIGGER rifiuta_testata ON TAB_CondizioniPagamentoHead");
        } else {
            sql("DROP TRIGGER rifiuta_testata");
        }
    }
};

TEST_P(Pagamenti, TreRateSalvateConLaTestataInUnaTransazione) {
    CoPagamento f(objForm());
    premi(f, 0); // empty list: the window shows itself
    ASSERT_TRUE(f.isVisible());
    // A new term opens in edit mode with Nr. Rate 0, the first VAT option, and its label shown
    // read-only in Text4.
    EXPECT_TRUE(f.inModifica());
    EXPECT_TRUE(f.Text1->isEnabled());
    EXPECT_EQ(f.Text3->text(), "0");
    EXPECT_EQ(f.Combo1->currentText(), "0");
    EXPECT_EQ(f.Text4->text(), "Ripartita sulle rate");
    EXPECT_FALSE(f.Text4->isEnabled());

    QTest::keyClicks(f.Text1, "30GGX"); // four characters at most
    EXPECT_EQ(f.Text1->text(), "30GG");
    QTest::keyClicks(f.Text2, "30/60/90 giorni");
    scrivi(f, "Text3", "3");
    // Index 1 switches Text4 to "Sommata 1° rata" and is stored as TipoGestioneIva 1.
    f.Combo1->setCurrentIndex(1);
    EXPECT_EQ(f.Text4->text(), "Sommata 1° rata");
    // The amount is reformatted with the currency sign and two digits on each side: "2,5" becomes
    // "€ 02,50", and 2.5 is what reaches SpeseIncasso.
    scrivi(f, "Text5", "2,5");
    EXPECT_EQ(f.Text5->text(), "€ 02,50");
    for (int i = 0; i < 3; ++i)
        aggiungi(f);
    ASSERT_EQ(f.Fg1->Rows(), 4);
    // The Cod column stays hidden, and each new row is numbered after the last one and gets type
    // 5.
    EXPECT_TRUE(f.Fg1->ColHidden(f.Fg1->ColIndex("Cod")));
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(cella(f.Fg1, r, "Rata"), QString::number(r));
        EXPECT_EQ(cella(f.Fg1, r, "Tipologia di pagamento"), "5");
    }
    scriviCella(f.Fg1, 1, "Giorni", "30");
    scriviCella(f.Fg1, 2, "Giorni", "60");
    scriviCella(f.Fg1, 3, "Giorni", "90");
    // The number cannot be typed.
    bool annullata = false;
    // BeforeEdit passes its cancel flag by reference; the window sets it for the Rata column.
    emit f.Fg1->BeforeEdit(3, f.Fg1->ColIndex("Rata"), annullata);
    EXPECT_TRUE(annullata);
    // Nothing reaches the database before "Salva", under any key.
    EXPECT_EQ(conta("SELECT NrRata FROM TAB_CondizioniPagamentoRows"), 0);

    // The database refuses the head after the rows were sent: nothing stays, not even rows a
    // later save could take over, and the window keeps what was typed.
    rifiutaTestate(true);
    {
        RisposteProva r;
        // A single dialog titled after the window carries the server's text. The rows sent before
        // the head are rolled back with it, and the main list is not refreshed.
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "CoPagamento");
        EXPECT_TRUE(r.richieste[0].testo.contains("testata rifiutata")) << r.richieste[0].testo.toStdString();
    }
    EXPECT_EQ(conta("SELECT NrRata FROM TAB_CondizioniPagamentoRows"), 0);
    EXPECT_EQ(conta("SELECT CodPagamento FROM TAB_CondizioniPagamentoHead"), 0);
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(f.Text1->text(), "30GG");
    EXPECT_EQ(righeGriglia(f), QStringList({"1:30", "2:60", "3:90"}));
    EXPECT_EQ(aggiornamentiLista, 0);

    rifiutaTestate(false);
    // With the trigger dropped, the same window saves what it still holds, leaves edit mode and
    // refreshes the list once.
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT Descrizione FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = '30GG'"),
              "30/60/90 giorni");
    EXPECT_EQ(valore("SELECT NrRate FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = '30GG'"), "3");
    EXPECT_EQ(valore("SELECT TipoGestioneIva FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = '30GG'"),
              "1");
    EXPECT_DOUBLE_EQ(
        form.GetValore("SELECT SpeseIncasso FROM TAB_CondizioniPagamentoHead", "SpeseIncasso").toDouble(),
        2.5);
    EXPECT_EQ(rate("30GG"), QStringList({"1:30:5", "2:60:5", "3:90:5"}));
    EXPECT_EQ(conta("SELECT NrRata FROM TAB_CondizioniPagamentoRows"), 3);
    EXPECT_EQ(f.ID.toString(), "30GG");
    // After the save, the grid is read-only again.
    EXPECT_EQ(f.Fg1->Editable(), FlexGrid::flexEDNone);
    EXPECT_EQ(righeGriglia(f), QStringList({"1:30", "2:60", "3:90"}));
    EXPECT_EQ(aggiornamentiLista, 1);
}

TEST_P(Pagamenti, MotiviDelRifiuto) {
    termine("RD", {});
    CoPagamento f(objForm());
    apri(f, "RD");
    premi(f, 0);
    // Each case types the code, the description and Nr. Rate, then adds one grid row per entry of
    // giorni. An empty entry adds the row but leaves its days blank. motivi is the whole box text,
    // one CRLF-ended reason per line.
    struct Caso {
        const char* codice;
        const char* descrizione;
        const char* nrRate;
        QList<const char*> giorni;
        QString motivi;
    };
    // "Tre rate" with two rows fails only the count check, and "rd" is refused against the stored
    // "RD", so the duplicate check ignores case.
    const Caso casi[] = {
        {"",
         "",
         "",
         {"", ""},
         "Necessario il Codice identificativo\r\nNecessaria la Descrizione\r\nNecessario il numero rate\r\n"
         "Il numero rate non corrisponde al numero righe inserite\r\nInserire i giorni rata alla riga 1\r\n"
         "Inserire i giorni rata alla riga 2\r\n"},
        {"NEW", "Tre rate", "3", {"30", "60"}, "Il numero rate non corrisponde al numero righe inserite\r\n"},
        {"rd", "Doppione", "1", {"30"}, "Il codice per la condizione di pagamento esiste già.\r\n"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.motivi.toStdString());
        {
            // Each case first cancels what the previous one left, with the confirmation answered
            // OK, then starts a new term.
            RisposteProva r({Messaggi::OK});
            premi(f, 4);
        }
        premi(f, 0);
        QTest::keyClicks(f.Text1, c.codice);
        QTest::keyClicks(f.Text2, c.descrizione);
        scrivi(f, "Text3", c.nrRate);
        for (int i = 0; i < c.giorni.size(); ++i) {
            aggiungi(f);
            if (*c.giorni[i])
                scriviCella(f.Fg1, i + 1, "Giorni", c.giorni[i]);
        }
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Tipo::Box);
        EXPECT_EQ(r.richieste[0].titolo, "Condizioni di pagamento");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        EXPECT_EQ(r.richieste[0].testo, c.motivi);
        EXPECT_TRUE(f.inModifica());
    }
    // All the refused saves left only the seeded "RD" head and no rows.
    EXPECT_EQ(conta("SELECT CodPagamento FROM TAB_CondizioniPagamentoHead"), 1);
    EXPECT_EQ(conta("SELECT NrRata FROM TAB_CondizioniPagamentoRows"), 0);

    // Field filters: a letter empties "Nr. Rate"; a text that is no amount becomes 0.
    scrivi(f, "Text3", "1");
    QTest::keyClicks(f.Text3, "x");
    EXPECT_EQ(f.Text3->text(), "");
    scrivi(f, "Text5", "abc");
    EXPECT_EQ(f.Text5->text(), "€ 00,00");

    // No instalments with "Nr. Rate" 0 is a term paid at once.
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
    premi(f, 0);
    QTest::keyClicks(f.Text1, "IMM");
    QTest::keyClicks(f.Text2, "Immediato");
    // With no rows and Nr. Rate left at 0 the save passes, and SpeseIncasso, never typed, is
    // stored as null.
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT NrRate FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = 'IMM'"), "0");
    EXPECT_EQ(valore("SELECT SpeseIncasso FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = 'IMM'"),
              "<null>");
}

TEST_P(Pagamenti, RigheRinumerateAnnullateESalvate) {
    termine("3060", {30, 60, 90});
    CoPagamento f(objForm());
    apri(f, "3060");
    EXPECT_EQ(righeGriglia(f), QStringList({"1:30", "2:60", "3:90"}));
    // In browse mode the rows cannot change.
    aggiungi(f);
    // Still the three stored rows plus the header.
    EXPECT_EQ(f.Fg1->Rows(), 4);

    premi(f, 1);
    EXPECT_TRUE(f.Text3->isEnabled());
    // Deleting row 2 renumbers the rest at once: the 90-day row moves from number 3 to 2.
    eliminaRiga(f, 2);
    EXPECT_EQ(righeGriglia(f), QStringList({"1:30", "2:90"}));
    aggiungi(f);
    EXPECT_EQ(righeGriglia(f), QStringList({"1:30", "2:90", "3:"}));
    EXPECT_EQ(cella(f.Fg1, 3, "Tipologia di pagamento"), "5");
    {
        RisposteProva r({Messaggi::OK});
        // Cancelling with OK reloads the stored rows, so the grid edits are lost and the table is
        // untouched.
        premi(f, 4);
        EXPECT_EQ(r.richieste[0].testo, "Si desidera annullare l'operazione?");
        EXPECT_EQ(r.richieste[0].titolo, "CoPagamento");
    }
    EXPECT_EQ(righeGriglia(f), QStringList({"1:30", "2:60", "3:90"}));
    EXPECT_EQ(rate("3060"), QStringList({"1:30:3", "2:60:3", "3:90:3"}));

    // Removing the first row and adding one moves every stored number down.
    premi(f, 1);
    // Row 1 is deleted and a new row 3 gets 120 days. On save the stored rows become 60, 90 and
    // 120, numbered 1 to 3; the kept ones keep type 3 and the new one has 5.
    eliminaRiga(f, 1);
    aggiungi(f);
    scriviCella(f.Fg1, 3, "Giorni", "120");
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(rate("3060"), QStringList({"1:60:3", "2:90:3", "3:120:5"}));
}

TEST_P(Pagamenti, TermineUsatoDaiDocumenti) {
    termine("RB", {30, 60});
    sql("INSERT INTO VEN_Head (IDDoc, CodPagamento) VALUES (1, 'RB')");
    CoPagamento f(objForm());
    apri(f, "RB");
    const QString domanda =
        "La Condizione di Pagamento risulta essere utilizzata nel ciclo attivo o passivo. Il "
        "numero rate non è modificabile.\r\nProseguire?";
    {
        // A term referenced by VEN_Head asks before editing; answering Annulla leaves the window
        // in browse mode.
        RisposteProva r({Messaggi::Annulla});
        premi(f, 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, domanda);
        EXPECT_EQ(r.richieste[0].titolo, "Condizioni di Pagamento");
    }
    EXPECT_FALSE(f.inModifica());
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 1);
    }
    EXPECT_TRUE(f.inModifica());
    // With OK the window edits but keeps Nr. Rate locked, so the row count must still match the
    // stored 2.
    EXPECT_FALSE(f.Text3->isEnabled());
    EXPECT_TRUE(f.Text2->isEnabled());
    aggiungi(f);
    scriviCella(f.Fg1, 3, "Giorni", "90");
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Il numero rate non corrisponde al numero righe inserite\r\n");
    }
    // Removing the extra row and changing day 60 to 45 gives a save that passes.
    eliminaRiga(f, 3);
    scriviCella(f.Fg1, 2, "Giorni", "45");
    premi(f, 3);
    EXPECT_EQ(rate("RB"), QStringList({"1:30:3", "2:45:3"}));
}

TEST_P(Pagamenti, EliminazioneRifiutataDaOgniRiferimento) {
    // Each pair adds a reference to "RB" from one table and removes it afterwards, so every table
    // is tried alone.
    const std::pair<const char*, const char*> riferimenti[] = {
        {"INSERT INTO VEN_Head (IDDoc, CodPagamento) VALUES (1, 'RB')", "DELETE FROM VEN_Head"},
        {"INSERT INTO ACQ_Head (IDDoc, CodPagamento) VALUES (1, 'RB')", "DELETE FROM ACQ_Head"},
        {"INSERT INTO TAB_AnagClienti (IDAnagrafica, CodPagamento) VALUES (1, 'RB')",
         "DELETE FROM TAB_AnagClienti"},
        {"INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodPagamento) VALUES (1, 'RB')",
         "DELETE FROM TAB_AnagFornitori"},
        {"INSERT INTO PrimaNota_Head (IDPrimaNota, CodPagamento) VALUES (1, 'RB')",
         "DELETE FROM PrimaNota_Head"},
    };
    termine("RB", {30, 60});
    termine("AA", {10});
    CoPagamento f(objForm());
    for (const auto& [riferimento, rimozione] : riferimenti) {
        SCOPED_TRACE(riferimento);
        sql(riferimento);
        apri(f, "RB");
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        // There are two requests: the confirmation, answered OK, then the box refusing the
        // deletion. Both instalments stay, and the window still shows RB.
        ASSERT_EQ(r.richieste.size(), 2);
        EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
        EXPECT_EQ(r.richieste[0].titolo, "Condizioni di Pagamento");
        EXPECT_EQ(r.richieste[1].tipo, Tipo::Box);
        EXPECT_EQ(r.richieste[1].titolo, "Condizioni di pagamento");
        EXPECT_EQ(r.richieste[1].intestazione, "Non è possibile eliminare la condizione di pagamento:");
        EXPECT_EQ(r.richieste[1].testo, "Risulta essere utilizzata nel ciclo attivo o passivo");
        EXPECT_EQ(rate("RB").size(), 2);
        EXPECT_EQ(f.Text1->text(), "RB");
        sql(rimozione);
    }

    // Free again: the head goes with its instalments, and the first term left is shown.
    RisposteProva r({Messaggi::OK});
    // With no references left, the delete removes the head and its rows, leaves "AA" untouched,
    // and the window moves to it.
    premi(f, 2);
    EXPECT_EQ(conta("SELECT CodPagamento FROM TAB_CondizioniPagamentoHead WHERE CodPagamento = 'RB'"), 0);
    EXPECT_EQ(rate("RB"), QStringList());
    EXPECT_EQ(rate("AA"), QStringList({"1:10:3"}));
    EXPECT_EQ(f.Text1->text(), "AA");
}

MOTORI_PROVA(Pagamenti);

} // namespace
