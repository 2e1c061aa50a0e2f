/*
 * Tests drive the rows grid of the invoice windows and their save the way a user would, then check
 * cells, the messages raised and what is stored. The RigheFatture fixture builds on Fatture and
 * adds one item with a barcode, a list price and stock. Each test opens a window and switches its
 * mode with premi, then reads the result through the grid, the window's fields and the SQL
 * helpers. A RisposteProva records the message requests raised after it is created, and one built
 * with replies answers them. The TEST_P cases run once for each window given to FINESTRE_FATTURE,
 * and profilo() supplies that window's expected names, account and posting rules.
 */
#include "ProvaFatture.h"

#include "DescrizioneSpec.h"

#include <QPlainTextEdit>

namespace {

// The rows grid of the invoice windows and their save, as a user drives them: an item with a
// barcode, a price in the customer's price list and stock in the default warehouse. The kind's
// reasons, account and counter come from the window's profile.
class RigheFatture : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        // ART1 has its own price of 2.5 and VAT code 22. Any row that ends up without a list price
        // falls back to this 2.5.
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, DescrizioneAgg, CodIVA, "
            "CodUnMisBase, "
            "PrezzoVendita, Lotto, NoMovMag, FuoriProduzione) VALUES ('ART1', 1, 'Vite inox', 'Acciaio A2', "
            "'22', "
            "'PZ', 2.5, 0, 0, 0)");
        sql("INSERT INTO Mag_BarCodeArticoli (CodArt, TextCode) VALUES ('ART1', '8001234567890')");
        // Price list L1 lists ART1 at 3. Once the chosen customer's list is L1, rows are priced at
        // 3 instead of 2.5.
        sql("INSERT INTO TAB_ListiniRows (CodListino, CodArt, Importo, PercSconto1, PercSconto2) "
            "VALUES ('L1', 'ART1', 3, 0, 0)");
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('DEP1', 'Sede', 1)");
        // This movement puts 10 pieces of ART1 in DEP1. The stock check later reports exactly
        // those 10 as available.
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (1, 'CAR', 'DEP1')");
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, 1, 'ART1', 10)");
    }
    // "a:b" for every row of a query on the document's key reading columns a and b.
    QStringList salvate(const QString& sql, int id, const QString& a, const QString& b) {
        QStringList r;
        // Only :id is bound. Rows come back in the query's own order, so callers add ORDER BY
        // wherever the expected list depends on it.
        RecordsetPtr rs = form.GetRecordset(sql, {{"id", id}});
        for (; !rs->Eof(); rs->MoveNext())
            r << rs->testo(a) + ":" + rs->testo(b);
        return r;
    }
    // Whatever valore returns is converted to a double. Text that is not a number, such as the
    // "<null>" marker, becomes 0.
    double numero(const QString& sql, const Parametri& p = {}) { return valore(sql, p).toDouble(); }
};

TEST_P(RigheFatture, TastiEControlliDelleRigheNellaFattura) {
    EditorDocumento& f = finestra();
    // premi(f, 0) starts entry of a new document. Choosing the customer must come next, because
    // the list L1 and warehouse DEP1 it sets are what the price and stock checks below read.
    premi(f, 0);
    sceltaCliente(f);
    ASSERT_EQ(testo(f, "Text33"), "L1");
    ASSERT_EQ(testo(f, "Text45"), "DEP1");
    RisposteProva risposte;

    // F7 on a scanned barcode fills the row; the customer's price list gives the price.
    scriviCella(f.Fg1, 1, "Descrizione", "8001234567890");
    // Before F7 no RisposteProva has recorded anything. An empty list afterwards therefore shows
    // the barcode lookup succeeded silently.
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_F7);
    EXPECT_TRUE(risposte.richieste.isEmpty());
    EXPECT_EQ(cella(f.Fg1, 1, "Articolo"), "ART1");
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Vite inox");
    EXPECT_EQ(cella(f.Fg1, 1, "UnMis"), "PZ");
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "1");
    EXPECT_EQ(cella(f.Fg1, 1, "ValoreUnitario"), "3");
    // The list price 3 plus 22% VAT gives 3 × 1.22 = 3.66. The cell shows it with a decimal comma.
    EXPECT_EQ(cella(f.Fg1, 1, "Totale"), "3,66");
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), profilo().contoRighe);
    // The window total repeats the row's 3.66 with the euro sign and a two-digit whole part.
    EXPECT_EQ(testo(f, "Text8"), "€ 03,66") << "the window's totals follow the row";

    // Down on the last row appends an item row; an unknown barcode leaves it as typed.
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_Down);
    // The grid counts one row more than it has item rows: rows 1 and 2 here make 3.
    ASSERT_EQ(f.Fg1->Rows(), 3);
    EXPECT_EQ(cella(f.Fg1, 2, "Nr"), "2");
    EXPECT_EQ(cella(f.Fg1, 2, "CodConto"), profilo().contoRighe);
    scriviCella(f.Fg1, 2, "Descrizione", "0000000000000");
    tasto(f.Fg1, 2, "Descrizione", Qt::Key_F7);
    // The unknown barcode raises exactly one message. Together with the empty list at F7 on row 1,
    // this pins the count for the checks that follow.
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].titolo, "ArticoliBarCode");
    EXPECT_EQ(risposte.richieste[0].testo, "Nessun articolo associato al codice inserito.");
    EXPECT_EQ(cella(f.Fg1, 2, "Articolo"), "");
    EXPECT_EQ(cella(f.Fg1, 2, "Descrizione"), "0000000000000");

    // A typed point is a decimal comma; more than the warehouse holds warns and stays.
    scriviCella(f.Fg1, 1, "Qta", "1.5");
    // Converting "1.5" to "1,5" raises nothing, and 1.5 is within the 10 in stock.
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "1,5");
    EXPECT_EQ(risposte.richieste.size(), 1);
    // 12 exceeds the 10 held in DEP1, so a second message appears. Its text quotes both the
    // available amount and the warehouse.
    scriviCella(f.Fg1, 1, "Qta", "12");
    ASSERT_EQ(risposte.richieste.size(), 2);
    EXPECT_EQ(risposte.richieste[1].titolo, "Magazzino");
    EXPECT_EQ(risposte.richieste[1].intestazione, "Quantità non disponibile:");
    EXPECT_EQ(risposte.richieste[1].testo,
              "E' stata superata la quantità disponibile dell'articolo selezionato\r\n"
              "Sono disponibili 10 unità dell'articolo selezionato nel deposito DEP1");
    EXPECT_EQ(cella(f.Fg1, 1, "Qta"), "12");
    // The quantity stays 12 after the warning, so the taxable amount is 12 × 3 = 36.
    EXPECT_EQ(cella(f.Fg1, 1, "Imponibile"), "36");

    // F12 opens the row's long text, seeded from the item.
    QString aperta;
    // The hook stands in for the user inside the modal long-text dialog. It reads the dialog's
    // seeded text and closes it.
    DescrizioneSpec::impostaAzioneModale([&](DescrizioneSpec& d) {
        aperta = d.Text1->toPlainText();
        d.close();
    });
    tasto(f.Fg1, 1, "Articolo", Qt::Key_F12);
    // Clearing the hook stops the lambda, which holds a reference to the local aperta, from
    // running on a later F12.
    DescrizioneSpec::impostaAzioneModale({});
    // The text is seeded from ART1's DescrizioneAgg.
    EXPECT_EQ(aperta, "Acciaio A2");

    // Closing an edited document asks a question, and the OK reply answers it.
    RisposteProva chiusura({Messaggi::OK});
    f.close();
}

TEST_P(RigheFatture, GetArticoloEARTLISTINORiportanoIPropriErrori) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    ASSERT_EQ(testo(f, "Text33"), "L1");
    // The price list cannot be read: its own report under the window's name; the row keeps the
    // item's own price and is still computed.
    sql("DROP TABLE TAB_ListiniRows");
    {
        RisposteProva r;
        scriviCella(f.Fg1, 1, "Descrizione", "ART1");
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
        ASSERT_EQ(r.richieste.size(), 1);
        const Messaggi::Richiesta& m = r.richieste[0];
        EXPECT_EQ(m.tipo, Messaggi::Tipo::Box);
        EXPECT_EQ(m.titolo, profilo().nomeFinestra);
        EXPECT_EQ(m.intestazione, "Si è verificato il seguente errore:");
        // Only the start and the end of the text are fixed, so the database's own error wording in
        // between is not checked.
        EXPECT_TRUE(m.testo.startsWith("Error ")) << m.testo.toStdString();
        EXPECT_TRUE(m.testo.endsWith(") in procedure ARTLISTINO: 0 of " + profilo().nomeFinestra))
            << m.testo.toStdString();
    }
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Vite inox");
    // With no list price the row keeps ART1's own 2.5, so the total is 2.5 × 1.22 = 3.05.
    EXPECT_EQ(cella(f.Fg1, 1, "ValoreUnitario"), "2,5");
    EXPECT_EQ(cella(f.Fg1, 1, "Totale"), "3,05");

    // The item defaults cannot be read: a plain box naming the window as its error reports do;
    // the row is not recomputed.
    sql("DROP TABLE TAB_AnagClienti");
    tasto(f.Fg1, 1, "Descrizione", Qt::Key_Down);
    ASSERT_EQ(f.Fg1->Rows(), 3);
    {
        RisposteProva r;
        scriviCella(f.Fg1, 2, "Descrizione", "ART1");
        tasto(f.Fg1, 2, "Descrizione", Qt::Key_Return);
        ASSERT_EQ(r.richieste.size(), 1);
        const Messaggi::Richiesta& m = r.richieste[0];
        EXPECT_EQ(m.tipo, Messaggi::Tipo::Avviso);
        EXPECT_EQ(m.titolo, "");
        // The name in the message falls back to the window's name when nomeErrori is empty.
        const QString nome = profilo().nomeErrori.isEmpty() ? profilo().nomeFinestra : profilo().nomeErrori;
        EXPECT_TRUE(m.testo.endsWith(") in procedure GetArticolo of Form " + nome)) << m.testo.toStdString();
    }
    EXPECT_EQ(cella(f.Fg1, 2, "Descrizione"), "ART1") << "nothing of the item is copied";
    // Because GetArticolo failed, no item, price or total reaches row 2.
    EXPECT_EQ(cella(f.Fg1, 2, "Totale"), "0");
    RisposteProva chiusura({Messaggi::OK});
    f.close();
}

TEST_P(RigheFatture, EliminareUnaRigaCentraleTieneOgniNotaConLaSuaRiga) {
    // Document 5 already has row 1 described as "Articolo". Rows 2 and 3 added here are text rows,
    // and each of the three rows gets a note.
    fattura(5, QDate(2026, 3, 2), "000007");
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, Descrizione) VALUES (5, 2, 3, 'due')");
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, Descrizione) VALUES (5, 3, 3, 'tre')");
    for (int nr : {1, 2, 3})
        sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (5, :n, 1, :t)",
            {{"n", nr}, {"t", QString("nota %1").arg(nr)}});
    EditorDocumento& f = finestra();
    apri(f, 5);
    // There are 3 rows plus the grid's extra row.
    ASSERT_EQ(f.Fg1->Rows(), 4);
    // Browse mode: the rows toolbar changes nothing.
    f.Fg1->setRow(2);
    // In browse mode, tool 1 of the rows toolbar leaves the grid unchanged. Only after "Modifica"
    // does it delete the current row.
    f.ActiveBar22->Tools(1).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 4);

    premi(f, 1);
    f.Fg1->setRow(2);
    f.ActiveBar22->Tools(1).trigger();
    // Row 2 is removed and row 3 is renumbered to 2.
    EXPECT_EQ(righeGriglia(f.Fg1), QStringList({"1:Articolo", "2:tre"}));
    EXPECT_EQ(cella(f.Fg1, 2, "CodConto"), "") << "a text row has no account";
    {
        RisposteProva r;
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
    }
    EXPECT_FALSE(f.inModifica());
    const QString righe = "SELECT IDRiga, Descrizione FROM VEN_Rows WHERE IDDoc = :id ORDER BY IDRiga";
    const QString note =
        "SELECT IDRiga, NoteArticoli FROM Note WHERE IDDoc = :id AND TipoTab = 1 ORDER BY IDRiga";
    EXPECT_EQ(salvate(righe, 5, "IDRiga", "Descrizione"), QStringList({"1:Articolo", "2:tre"}));
    // The note of the deleted row is gone, and row 3's note moves to number 2 along with its row.
    EXPECT_EQ(salvate(note, 5, "IDRiga", "NoteArticoli"), QStringList({"1:nota 1", "2:nota 3"}));
    EXPECT_EQ(righeGriglia(f.Fg1), QStringList({"1:Articolo", "2:tre"}));
}

// Whatever an edit does to the row notes (a change of case only included), none of it is stored
// before "Salva": "Annulla" finds them exactly as stored before "Modifica".
TEST_P(RigheFatture, AnnullaRimetteLeNoteComeErano) {
    // Each case describes what is stored before the edit and the edit applied to it.
    struct Caso {
        const char* nome;
        QStringList note;  // "row:text" stored before the edit
        const char* nuova; // typed into row 1's long text (F12); nullptr: not opened
        bool eliminaRiga1; // the row and its note removed with the rows toolbar
    };
    const Caso casi[] = {
        {"unchanged", {"1:n1", "2:n2"}, nullptr, false},
        {"changed", {"1:n1", "2:n2"}, "cambiata", false},
        {"case only", {"1:n1"}, "N1", false},
        {"added, document without notes", {}, "nuova", false},
        {"added beside another", {"2:n2"}, "nuova", false},
        {"removed with its row", {"1:n1", "2:n2"}, nullptr, true},
    };
    // id is incremented before use, so the cases get documents 11 to 16. Each case has its own
    // notes, untouched by the other cases.
    int id = 10;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ++id;
        // The document number is id padded to six digits, for example 11 gives "000011".
        fattura(id, QDate(2026, 3, 2), QString("%1").arg(id, 6, 10, QChar('0')));
        // Every document gets a text row 2, so "added beside another" has a row 2 for its stored
        // note.
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione) VALUES (:id, 2, 3, 'due')")
                .arg(tabelle().righe),
            {{"id", id}});
        for (const QString& n : c.note)
            sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (:id, :r, 1, :t)",
                {{"id", id}, {"r", n.section(':', 0, 0).toInt()}, {"t", n.section(':', 1)}});
        const QString prima = note(id);
        // Each case uses a fresh window, held by QPointer and deleted at the end of the iteration.
        QPointer<EditorDocumento> f = nuovaFinestra();
        apri(*f, id);
        premi(*f, 1);
        if (c.nuova) {
            // The hook replaces the long text with the case's text and confirms it with Command1.
            DescrizioneSpec::impostaAzioneModale([&](DescrizioneSpec& d) {
                d.Text1->selectAll();
                QTest::keyClick(d.Text1, Qt::Key_Delete);
                QTest::keyClicks(d.Text1, QString::fromUtf8(c.nuova));
                QTest::mouseClick(d.Command1, Qt::LeftButton);
            });
            tasto(f->Fg1, 1, "Articolo", Qt::Key_F12);
            DescrizioneSpec::impostaAzioneModale({});
            // Right after confirming the dialog, the stored notes are still exactly as before.
            // Nothing reaches the table before "Salva".
            EXPECT_EQ(note(id), prima);
        }
        if (c.eliminaRiga1) {
            f->Fg1->setRow(1);
            f->ActiveBar22->Tools(1).trigger();
            EXPECT_EQ(note(id), prima);
        }
        RisposteProva r({Messaggi::OK});
        // premi(f, 4) is "Annulla". Its single question is answered OK, and the stored notes must
        // match the snapshot.
        premi(*f, 4);
        EXPECT_EQ(r.richieste.size(), 1);
        EXPECT_FALSE(f->inModifica());
        EXPECT_EQ(note(id), prima);
        delete f.data();
    }
}

TEST_P(RigheFatture, PrimoSalvataggioDiUnaFatturaDigitataERisalvataggioSenzaModifiche) {
    const int anno = QDate::currentDate().year();
    // The counter for the current year starts at 41, in the column serie() names for this window.
    // The first save must take 42.
    sql(QString("INSERT INTO TAB_Numerazioni (Anno, %1) VALUES (:a, 41)").arg(serie()), {{"a", anno}});
    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    {
        RisposteProva r;
        // The item's code typed into the description, Enter; then its quantity.
        scriviCella(f.Fg1, 1, "Descrizione", "ART1");
        tasto(f.Fg1, 1, "Descrizione", Qt::Key_Return);
        ASSERT_EQ(cella(f.Fg1, 1, "Articolo"), "ART1");
        scriviCella(f.Fg1, 1, "Qta", "2");
        // 2 × 3 = 6, plus 22% VAT of 1.32, gives 7.32.
        EXPECT_EQ(testo(f, "Text8"), "€ 07,32");
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
    }
    ASSERT_FALSE(f.inModifica());
    // The document's ID exists only after the first save, so it is read from the window here.
    const int id = int(f.ID.toLongLong());
    const Parametri k{{"id", id}};
    // The counter value 42 is padded to six digits.
    EXPECT_EQ(testo(f, "Text3"), "000042");
    EXPECT_EQ(contatore(anno), "42");
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", k), "000042");
    EXPECT_DOUBLE_EQ(numero("SELECT TotImponibile FROM VEN_Head WHERE IDDoc = :id", k), 6);
    EXPECT_DOUBLE_EQ(numero("SELECT TotImposta FROM VEN_Head WHERE IDDoc = :id", k), 1.32);
    EXPECT_DOUBLE_EQ(numero("SELECT TotDocumento FROM VEN_Head WHERE IDDoc = :id", k), 7.32);
    EXPECT_DOUBLE_EQ(numero("SELECT TotDaPagare FROM VEN_Head WHERE IDDoc = :id", k), 7.32);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Footer WHERE IDDoc = :id", k), 1);
    EXPECT_EQ(valore("SELECT CodIVA1 FROM VEN_Footer WHERE IDDoc = :id", k), "22");
    EXPECT_DOUBLE_EQ(numero("SELECT Imponibile1 FROM VEN_Footer WHERE IDDoc = :id", k), 6);
    EXPECT_DOUBLE_EQ(numero("SELECT Aliquota1 FROM VEN_Footer WHERE IDDoc = :id", k), 1.32);
    // The single VAT code fills only the first footer slot. valore renders the NULL second slot as
    // "<null>".
    EXPECT_EQ(valore("SELECT CodIVA2 FROM VEN_Footer WHERE IDDoc = :id", k), "<null>");
    EXPECT_EQ(salvate("SELECT IDRiga, CodArt FROM VEN_Rows WHERE IDDoc = :id ORDER BY IDRiga", id, "IDRiga",
                      "CodArt"),
              QStringList({"1:ART1"}));
    EXPECT_DOUBLE_EQ(numero("SELECT Qta FROM VEN_Rows WHERE IDDoc = :id", k), 2);
    EXPECT_EQ(valore("SELECT CodConto FROM VEN_Rows WHERE IDDoc = :id", k), profilo().contoRighe);
    // One stock movement, one journal entry on the customer's account, one instalment.
    EXPECT_EQ(
        salvate("SELECT CodCausale, NumDoc FROM MAG_Head WHERE IDDoc = :id", id, "CodCausale", "NumDoc"),
        QStringList({profilo().regole.causaleMagazzino + ":000042"}));
    EXPECT_DOUBLE_EQ(numero("SELECT MAG_Rows.Qta FROM MAG_Rows INNER JOIN MAG_Head ON MAG_Head.IDMovMag = "
                            "MAG_Rows.IDMovMag WHERE MAG_Head.IDDoc = :id AND MAG_Rows.CodArt = 'ART1'",
                            k),
                     2);
    EXPECT_EQ(salvate("SELECT CodCausale, NumeroDocumento FROM PrimaNota_Head WHERE IDDoc = :id", id,
                      "CodCausale", "NumeroDocumento"),
              QStringList({profilo().regole.causalePrimaNota + ":000042"}));
    const QString righePrimaNota = "FROM PrimaNota_Cont c INNER JOIN PrimaNota_Head h ON h.IDPrimaNota = "
                                   "c.IDPrimaNota WHERE h.IDDoc = :id";
    EXPECT_EQ(conta("SELECT c.IDRiga " + righePrimaNota, k), 1);
    EXPECT_EQ(valore("SELECT c.CodConto " + righePrimaNota, k), profilo().regole.contoPrimaNota);
    // The one journal row debits the whole document total, 7.32.
    EXPECT_DOUBLE_EQ(numero("SELECT c.ImportoDare " + righePrimaNota, k), 7.32);
    EXPECT_EQ(conta("SELECT IDScadenza FROM Scadenze WHERE IDDoc = :id", k), 1);
    // chiavi collects the keys of the stock movement, the journal entry and the instalment.
    // Comparing them after the resave checks that the resave keeps the same keys.
    auto chiavi = [&] {
        return QStringList{valore("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id", k),
                           valore("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDDoc = :id", k),
                           valore("SELECT IDScadenza FROM Scadenze WHERE IDDoc = :id", k)};
    };
    const QStringList prima = chiavi();

    // "Modifica" and "Salva" with nothing changed: same number, counter and posting keys.
    premi(f, 1);
    ASSERT_TRUE(f.inModifica());
    {
        RisposteProva r;
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
    }
    EXPECT_FALSE(f.inModifica());
    // The unchanged resave keeps the counter at 42 and takes no new number.
    EXPECT_EQ(contatore(anno), "42");
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", k), "000042");
    EXPECT_EQ(chiavi(), prima);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Footer WHERE IDDoc = :id", k), 1);
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id", k), 1);
    EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDDoc = :id", k), 1);
    EXPECT_EQ(conta("SELECT IDScadenza FROM Scadenze WHERE IDDoc = :id", k), 1);
    EXPECT_DOUBLE_EQ(numero("SELECT TotDocumento FROM VEN_Head WHERE IDDoc = :id", k), 7.32);
}

// This instantiates every TEST_P above for each window FINESTRE_FATTURE provides.
FINESTRE_FATTURE(RigheFatture);

} // namespace
