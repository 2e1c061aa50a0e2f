#include "ProvaFatture.h"

#include "DDTRicevuti/DDTRicevuti.h"
#include "FattureRicevute/FattureRicevute.h"
#include "ImportaDoc.h"
#include "FinestraArticolo.h"
#include "Lotti.h"
#include "RigheDocumento.h"
#include "Report.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// The received invoice and the received delivery note: one editor in two profiles, run as one
// suite. Supplier 7 "Rossi Forniture" (terms RB60, no price list), warehouse MAG1 by default,
// item A001 (standard cost 90, base unit PZ, VAT 22) and service S01 (VAT 10). RB60 pays at 30 and
// 60 days, month end.
class Ricevuti : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('10', 'Ridotta', 10)");
        sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
            "TipoGestioneIva) VALUES ('RB60', 'Ri.Ba. 30/60', 2, 0, 0)");
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, PartitaIva, Indirizzo, Citta, "
            "Fornitore, FineValidita) VALUES (7, 'Rossi Forniture', '01234567890', 'Via Emilia 5', 'Modena', "
            "1, 0)");
        for (int n : {1, 2})
            sql("INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
                "IDTipologiaPagamento) VALUES ('RB60', :n, :g, 1, 4)",
                {{"n", n}, {"g", 30 * n}});
        sql("INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodPagamento) VALUES (7, 'RB60')");
        sql("DELETE FROM MAG_Depositi");
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('MAG1', 'Sede', 1)");
        sql("INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('MAG2', 'Esterno', 0)");
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "CodUnMisVend, FattoreConversione, CostoStandard, Lotto, NoMovMag, FuoriProduzione) "
            "VALUES ('A001', 1, 'Bulloni', '22', 'PZ', 'CF', 10, 90, 0, 0, 0)");
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "CostoStandard, NoMovMag, FuoriProduzione) VALUES ('S01', 2, 'Montaggio', '10', 'NR', 50, 1, 0)");
        sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
            "VALUES ('LA', 'Acquisto', 2, 0, 0)");
        sql("INSERT INTO TAB_ListiniRows (CodListino, CodArt, Importo, PercSconto1, PercSconto2) VALUES "
            "('LA', 'A001', 100, 10, 2.5)");
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
    }
    void TearDown() override {
        Lotti::impostaAzioneModale({});
        Fatture::TearDown();
    }
    bool fattura() const { return tipo() == 13; }
    static double numeroCella(EditorDocumento& f, int riga, const char* colonna) {
        return f.Fg1->ValueMatrix(riga, f.Fg1->ColIndex(colonna));
    }
    // Whether a cell opens its editor when typed into (the edit rules let it).
    static bool modificabile(FlexGrid* g, int riga, const char* colonna) {
        g->setRow(riga);
        g->setCol(g->ColIndex(colonna));
        g->setFocus();
        QTest::keyClick(g, Qt::Key_7);
        const bool aperto = editorAperto(g) != nullptr;
        if (aperto)
            QTest::keyClick(editorAperto(g), Qt::Key_Escape);
        return aperto;
    }
    // A new document with supplier 7 chosen through its look-up.
    void nuovo(EditorDocumento& f) {
        premi(f, 0);
        QStringList viste;
        sceltaBrowser(viste, "Rossi Forniture", "RagioneSociale");
        f.findChild<QPushButton*>("Command1")->click();
    }
    // An item row: the code typed in the description and Enter, then what the test types.
    void riga(EditorDocumento& f, int r, const QString& codice, int tipoRiga = 1) {
        if (r > 1)
            f.ActiveBar22->Tools(0).trigger();
        if (tipoRiga != 1) {
            f.Fg1->setValueMatrix(r, f.Fg1->ColIndex("Tipo"), tipoRiga);
            f.FormatGRID();
        }
        scriviCella(f.Fg1, r, "Descrizione", codice);
        tasto(f.Fg1, r, "Descrizione", Qt::Key_Return);
    }
    // A001 3 x 100 less 10 and 5 %, then the service S01 1 x 50.
    void righeEsempio(EditorDocumento& f) {
        riga(f, 1, "A001");
        scriviCella(f.Fg1, 1, "Qta", "3");
        scriviCella(f.Fg1, 1, "ValoreUnitario", "100");
        scriviCella(f.Fg1, 1, "Sconto1 %", "10");
        scriviCella(f.Fg1, 1, "Sconto2 %", "5");
        riga(f, 2, "S01", 2);
    }
    // A stored document of the test's kind, supplier 7, with rows (IDRiga, Qta, LinkDocHead).
    void documento(int id, const QList<std::tuple<int, int, int>>& righe, bool piede = true) {
        sql("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, CodListino, CodDep, TotImponibile, TotImposta, TotDocumento) VALUES "
            "(:id, :t, 7, :d, 'F-9', 'RD', 'LA', 'MAG2', NULL, NULL, NULL)",
            {{"id", id}, {"t", tipo()}, {"d", QDate(2025, 1, 15)}});
        if (piede)
            sql("INSERT INTO ACQ_Footer (IDDoc, DataRic) VALUES (:id, :d)",
                {{"id", id}, {"d", QDate(2025, 1, 16)}});
        for (auto [r, q, link] : righe)
            sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
                "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale, LinkDocHead, LinkDocRow) "
                "VALUES (:id, :r, 1, 'A001', 'Bulloni', :q, 0, 100, '22', '2.001', :i, :v, :tot, :l, :lr)",
                {{"id", id},
                 {"r", r},
                 {"q", q},
                 {"i", q * 100},
                 {"v", q * 22},
                 {"tot", q * 122},
                 {"l", link},
                 {"lr", link ? 1 : 0}});
    }
};

TEST_P(Ricevuti, TestataRigheETotaliSenzaNumerazione) {
    EditorDocumento& f = finestra();
    nuovo(f);
    EXPECT_EQ(testo(f, "Text1"), "Rossi Forniture");
    EXPECT_TRUE(testo(f, "Text2").startsWith("Partita IVA: 01234567890")) << testo(f, "Text2").toStdString();
    EXPECT_EQ(testo(f, "Text4"), "RB60");
    EXPECT_EQ(testo(f, "Text33"), "");
    EXPECT_EQ(testo(f, "Text42"), "MAG1");
    EXPECT_EQ(testo(f, "TextIdDoc"), f.ID.toString());
    EXPECT_FALSE(f.controllo("TextIdDoc")->isEnabled());
    EXPECT_TRUE(f.controllo("Text3")->isEnabled()) << "the supplier's number is typed";
    EXPECT_EQ(testo(f, "Text3"), "");

    righeEsempio(f);
    EXPECT_EQ(cella(f.Fg1, 2, "Articolo"), "S01");
    for (auto [r, imp, iva, tot] : {std::tuple{1, 256.5, 56.43, 312.93}, std::tuple{2, 50.0, 5.0, 55.0}}) {
        EXPECT_NEAR(numeroCella(f, r, "Imponibile"), imp, 1e-9) << r;
        EXPECT_NEAR(numeroCella(f, r, "Imposta"), iva, 1e-9) << r;
        EXPECT_NEAR(numeroCella(f, r, "Totale"), tot, 1e-9) << r;
        EXPECT_EQ(cella(f.Fg1, r, "CodConto"), "2.001");
    }
    EXPECT_EQ(testo(f, "Text6"), "€ 306,50");
    EXPECT_EQ(testo(f, "Text7"), "€ 61,43");
    EXPECT_EQ(testo(f, "Text8"), "€ 367,93");
    EXPECT_EQ(testo(f, "Text35"), fattura() ? "€ 367,93" : "<none>");

    // Another year proposes nothing and creates no numbering row.
    const int numerazioni = conta("SELECT * FROM TAB_Numerazioni");
    auto* data = qobject_cast<CasellaData*>(f.controllo("Cal2"));
    data->setFocus();
    data->impostaValore(QDate(QDate::currentDate().year() + 3, 3, 1));
    EXPECT_EQ(testo(f, "Text3"), "");
    EXPECT_EQ(conta("SELECT * FROM TAB_Numerazioni"), numerazioni);

    // The number is stored as typed; no counter moves.
    scrivi(f, "Text3", "F-123 'bis'");
    {
        RisposteProva r;
        premi(f, 3);
        for (const auto& m : r.richieste)
            ADD_FAILURE() << m.testo.toStdString();
    }
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM ACQ_Head WHERE IDDoc = :id", {{"id", f.ID.toLongLong()}}),
              "F-123 'bis'");
    EXPECT_EQ(valore("SELECT TipoDocumento FROM ACQ_Head WHERE IDDoc = :id", {{"id", f.ID.toLongLong()}}),
              QString::number(tipo()));
    EXPECT_EQ(conta("SELECT * FROM ACQ_Rows WHERE IDDoc = :id", {{"id", f.ID.toLongLong()}}), 2);
    EXPECT_EQ(conta("SELECT * FROM TAB_Numerazioni"), numerazioni);
}

TEST_P(Ricevuti, SpeseBolliEAcconto) {
    EditorDocumento& f = finestra();
    nuovo(f);
    riga(f, 1, "A001");
    scriviCella(f.Fg1, 1, "Qta", "10");
    scriviCella(f.Fg1, 1, "ValoreUnitario", "100");
    for (auto [box, v] : {std::pair{"Text13", "10"}, std::pair{"Text37", "5"}, std::pair{"Text12", "2"},
                          std::pair{"Text36", "100"}})
        if (f.controllo(box))
            scrivi(f, box, v);
    if (fattura()) {
        EXPECT_EQ(testo(f, "Text6"), "€ 1015,00");
        EXPECT_EQ(testo(f, "Text7"), "€ 223,30");
        EXPECT_EQ(testo(f, "Text8"), "€ 1240,30");
        EXPECT_EQ(testo(f, "Text35"), "€ 1140,30");
    } else {
        EXPECT_EQ(testo(f, "Text6"), "€ 1010,00");
        EXPECT_EQ(testo(f, "Text7"), "€ 222,20");
        EXPECT_EQ(testo(f, "Text8"), "€ 1234,20");
    }
    // Letters in an amount box give a zero amount; in a weight box they empty it.
    scrivi(f, "Text13", "abc");
    EXPECT_EQ(testo(f, "Text13"), "€ 00,00");
    scrivi(f, "Text21", "12x");
    EXPECT_EQ(testo(f, "Text21"), "");
    // No data row: the totals show "0".
    f.Fg1->setRow(1);
    {
        RisposteProva r({Messaggi::OK});
        f.ActiveBar22->Tools(1).trigger();
    }
    ASSERT_EQ(f.Fg1->Rows(), 1);
    EXPECT_EQ(testo(f, "Text8"), "0");
    EXPECT_EQ(conta("SELECT * FROM ACQ_Rows"), 0) << "nothing reaches the database before Salva";
}

TEST_P(Ricevuti, PrezziDAcquisto) {
    struct Caso {
        const char* listino;
        int conIva;
        bool articoloNelListino;
        double prezzo, sconto1, sconto2;
    };
    for (const Caso& c : {Caso{"", 0, true, 90, 0, 0}, Caso{"LA", 0, true, 100, 10, 2.5},
                          Caso{"LA", 1, true, 100 * 100 / 122.0, 10, 2.5}, Caso{"LA", 0, false, 0, 0, 0}}) {
        SCOPED_TRACE(std::string(c.listino) + " " + std::to_string(c.conIva) + " " +
                     std::to_string(c.articoloNelListino));
        sql("UPDATE TAB_Listini SET ConIVA = :c WHERE CodListino = 'LA'", {{"c", c.conIva}});
        sql("UPDATE TAB_ListiniRows SET CodArt = :a WHERE CodListino = 'LA'",
            {{"a", c.articoloNelListino ? "A001" : "ZZZ"}});
        sql("UPDATE TAB_AnagFornitori SET CodListino = :l WHERE IDAnagrafica = 7",
            {{"l", *c.listino ? QVariant(c.listino) : QVariant()}});
        EditorDocumento& f = finestra();
        nuovo(f);
        EXPECT_EQ(testo(f, "Text33"), c.listino);
        riga(f, 1, "A001");
        EXPECT_EQ(cella(f.Fg1, 1, "UnMis"), "PZ");
        EXPECT_EQ(cella(f.Fg1, 1, "CodIVA"), "22");
        EXPECT_DOUBLE_EQ(numeroCella(f, 1, "Qta"), 1);
        EXPECT_NEAR(numeroCella(f, 1, "ValoreUnitario"), c.prezzo, 1e-4);
        EXPECT_DOUBLE_EQ(numeroCella(f, 1, "Sconto1 %"), c.sconto1);
        EXPECT_DOUBLE_EQ(numeroCella(f, 1, "Sconto2 %"), c.sconto2);
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    // An unknown code leaves the cells and recomputes the row.
    sql("UPDATE TAB_AnagFornitori SET CodListino = NULL WHERE IDAnagrafica = 7");
    EditorDocumento& f = finestra();
    nuovo(f);
    riga(f, 1, "A001");
    scriviCella(f.Fg1, 1, "Qta", "2");
    f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("Imponibile"), 1);
    {
        RisposteProva r({Messaggi::No, Messaggi::No});
        scriviCella(f.Fg1, 1, "Articolo", "NONE");
    }
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Bulloni");
    EXPECT_NEAR(numeroCella(f, 1, "Imponibile"), 180, 1e-9) << "recomputed";
}

TEST_P(Ricevuti, RegoleDiModificaDelleRighe) {
    // A stored document with an imported row (from source 50) of a lot-managed item.
    sql("UPDATE MAG_AnagArticoli SET Lotto = 1 WHERE CodArt = 'A001'");
    documento(60, {{1, 4, 50}, {2, 2, 0}});
    EditorDocumento& f = finestra();
    apri(f, 60);
    premi(f, 1);
    EXPECT_EQ(modificabile(f.Fg1, 1, "Lotto"), !fattura()) << "an imported row's lot";
    EXPECT_FALSE(modificabile(f.Fg1, 1, "Articolo"));
    EXPECT_TRUE(modificabile(f.Fg1, 2, "Lotto"));
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    if (fattura())
        return;

    // The delivery note's row 2 taken by a stored received invoice: every cell and button locked,
    // its removal refused; removing row 1 keeps row 2's number.
    sql("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) "
        "VALUES (70, 13, 7, :d, 'F-1')",
        {{"d", QDate(2025, 2, 1)}});
    sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Qta, LinkDocHead, LinkDocRow) "
        "VALUES (70, 1, 1, 'A001', 2, 61, 2)");
    documento(61, {{1, 4, 0}, {2, 2, 0}});
    EditorDocumento& g = finestra();
    apri(g, 61);
    {
        // "Modifica" first tells that an invoice took rows, then edits.
        RisposteProva r({Messaggi::OK});
        premi(g, 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "DDT da Fornitore");
        EXPECT_EQ(r.richieste[0].intestazione, "D.d.t. importato in fattura:");
        EXPECT_TRUE(
            r.richieste[0].testo.endsWith("E' necessario eliminare la fattuta relativa per effettuare "
                                          "l'operazione di modifica o eliminazione."));
    }
    ASSERT_TRUE(g.inModifica());
    for (const char* colonna : {"Qta", "Lotto", "ValoreUnitario", "Descrizione"}) {
        EXPECT_FALSE(modificabile(g.Fg1, 2, colonna)) << colonna;
        EXPECT_TRUE(modificabile(g.Fg1, 1, colonna) || QByteArray(colonna) != "ValoreUnitario") << colonna;
    }
    bool aperta = false;
    Lotti::impostaAzioneModale([&](Lotti& l) {
        aperta = true;
        l.close();
    });
    RegistroFinestre::registra("Lotti", [] { return new Lotti(); });
    Browser::impostaAzioneModale([&](Browser& b) {
        aperta = true;
        b.close();
    });
    for (const char* colonna : {"Lotto", "Articolo", "CodIVA", "CodConto"}) {
        EXPECT_FALSE(haPulsante(g.Fg1, 2, colonna)) << "a locked cell shows no button: " << colonna;
        g.righe()->Fg1_CellButtonClick(2, g.Fg1->ColIndex(colonna));
    }
    EXPECT_FALSE(aperta) << "a locked cell's look-up does nothing";
    Browser::impostaAzioneModale({});
    {
        RisposteProva r;
        g.Fg1->setRow(2);
        g.ActiveBar22->Tools(1).trigger();
        ASSERT_FALSE(r.richieste.isEmpty());
        EXPECT_EQ(r.richieste[0].titolo, "Riga importata");
    }
    EXPECT_EQ(g.Fg1->Rows(), 3);
    {
        RisposteProva r({Messaggi::OK});
        g.Fg1->setRow(1);
        g.ActiveBar22->Tools(1).trigger();
    }
    ASSERT_EQ(g.Fg1->Rows(), 2);
    {
        RisposteProva r;
        premi(g, 3);
    }
    EXPECT_EQ(valore("SELECT IDRiga FROM ACQ_Rows WHERE IDDoc = 61"), "2")
        << "the invoice's LinkDocRow still finds its row";
}

TEST_P(Ricevuti, CaricamentoDelDocumentoMemorizzato) {
    // The supplier's defaults differ from what the document stored; no footer row; NULL totals.
    documento(80, {{1, 1, 0}}, false);
    sql("UPDATE TAB_AnagFornitori SET CodListino = NULL WHERE IDAnagrafica = 7");
    EditorDocumento& f = finestra();
    apri(f, 80);
    EXPECT_EQ(testo(f, "Text4"), "RD");
    EXPECT_EQ(testo(f, "Text33"), "LA");
    EXPECT_EQ(testo(f, "Text42"), "MAG2");
    EXPECT_EQ(testo(f, "Text3"), "F-9");
    EXPECT_EQ(testo(f, "TextIdDoc"), "80");
    EXPECT_FALSE(qobject_cast<CasellaData*>(f.controllo("Cal3"))->valore().isValid());
    EXPECT_EQ(f.Fg1->Rows(), 2) << "its rows";
    EXPECT_EQ(testo(f, "Text8"), EditorDocumento::formatoImporto(0));
    EXPECT_EQ(testo(f, "Text12"), "");
    EXPECT_EQ(testo(f, "Text13"), "");
    // A row written without its links and carried quantity holds 0 in each, and a weight.
    sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, PesoNetto) VALUES (80, 9, 3, 1.5)");
    EXPECT_EQ(
        valore("SELECT LinkDocHead + LinkDocRow + QtaFatturata FROM ACQ_Rows WHERE IDRiga = 9").toDouble(),
        0);
    if (fattura()) {
        EXPECT_EQ(f.controllo("Check2"), nullptr);
    } else {
        EXPECT_NE(f.findChild<QCheckBox*>("Check2"), nullptr);
    }
}

// Shipping costs and advance never stored: both boxes empty, and "Modifica" then "Salva" stores no
// amount in their place. Typed amounts are stored as typed.
TEST_P(Ricevuti, SpeseDiTrasportoEAccontoNulliRestanoNulli) {
    documento(86, {{1, 1, 0}});
    const auto salvati = [this] {
        return valore(
            "SELECT COALESCE(CAST(h.Acconto AS VARCHAR(20)), 'NULL') || '|' || "
            "COALESCE(CAST(p.SpeseSped AS VARCHAR(20)), 'NULL') FROM ACQ_Head h INNER JOIN ACQ_Footer p "
            "ON p.IDDoc = h.IDDoc WHERE h.IDDoc = 86");
    };
    EditorDocumento& f = finestra();
    apri(f, 86);
    if (fattura()) {
        EXPECT_EQ(testo(f, "Text36"), "");
        EXPECT_EQ(testo(f, "Text37"), "");
    }
    premi(f, 1);
    ASSERT_EQ(salva(f), QStringList());
    ASSERT_FALSE(f.inModifica());
    EXPECT_EQ(salvati(), "NULL|NULL");
    if (!fattura())
        return;
    EXPECT_EQ(testo(f, "Text36"), "");
    EXPECT_EQ(testo(f, "Text37"), "");

    premi(f, 1);
    scrivi(f, "Text36", "10");
    scrivi(f, "Text37", "7,5");
    ASSERT_EQ(salva(f), QStringList());
    EXPECT_EQ(valore("SELECT CAST(Acconto * 10 AS INTEGER) FROM ACQ_Head WHERE IDDoc = 86"), "100");
    EXPECT_EQ(valore("SELECT CAST(SpeseSped * 10 AS INTEGER) FROM ACQ_Footer WHERE IDDoc = 86"), "75");
    EXPECT_EQ(testo(f, "Text36"), "€ 10,00");
    EXPECT_EQ(testo(f, "Text37"), "€ 07,50");
}

// A carriage or transport code typed into its box is taken when the box is left (Tab) and shows
// its meaning, as a choice from the list does; a box left empty empties it. The typed code is
// stored.
TEST_P(Ricevuti, IlCodiceDiPortoSiPuoDigitare) {
    EditorDocumento& f = finestra();
    nuovo(f);
    auto* porto = f.findChild<QComboBox*>("Combo1");
    ASSERT_NE(porto, nullptr);
    const auto digita = [&](QComboBox* c, const QString& t) {
        c->setFocus();
        c->lineEdit()->selectAll();
        QTest::keyClick(c, Qt::Key_Delete);
        QTest::keyClicks(c, t);
        QTest::keyClick(c, Qt::Key_Tab);
    };
    EXPECT_TRUE(porto->isEditable());
    // The arrow key chooses "01" from the list.
    porto->setFocus();
    QTest::keyClick(porto, Qt::Key_Down);
    EXPECT_EQ(porto->currentText(), "01");
    EXPECT_EQ(testo(f, "Text15"), "Franco");
    digita(porto, "02");
    EXPECT_EQ(porto->currentText(), "02");
    EXPECT_EQ(testo(f, "Text15"), "Assegnato");
    digita(porto, "");
    EXPECT_EQ(testo(f, "Text15"), "") << "a box left empty empties it";

    auto* trasporto = f.findChild<QComboBox*>("Combo2");
    digita(trasporto, "03");
    EXPECT_EQ(testo(f, "Text19"), "Vettore");
    digita(porto, "02");
    righeEsempio(f);
    scrivi(f, "Text3", "F-77");
    ASSERT_EQ(salva(f), QStringList());
    EXPECT_EQ(valore("SELECT CodPorto || '|' || CodTrasporto FROM ACQ_Footer WHERE IDDoc = :id",
                     {{"id", f.ID.toLongLong()}}),
              "02|03");
    // Shown again, each code shows its meaning.
    EXPECT_EQ(testo(f, "Text15"), "Assegnato");
    EXPECT_EQ(testo(f, "Text19"), "Vettore");
}

TEST_P(Ricevuti, RatePagateBloccanoLaCondizioneDiPagamento) {
    // Paid amounts of supplier instalments are in ImportoDare (side 2); a customer-side amount
    // of the same key counts for nothing.
    documento(85, {{1, 1, 0}});
    sql("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NrRata, ImportoDare, "
        "ImportoAvere) VALUES (1, 1, 7, 85, 1, 0, 50)");
    EditorDocumento& f = finestra();
    apri(f, 85);
    premi(f, 1);
    QStringList viste;
    sceltaBrowser(viste, "RB60", "*");
    f.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(testo(f, "Text4"), "RB60") << "the look-up opens";
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    sql("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NrRata, ImportoDare, "
        "ImportoAvere) VALUES (2, 2, 7, 85, 1, 30, 100)");
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Il documento presenta rate chiuse. Proseguire?");
    }
    RisposteProva r;
    f.findChild<QPushButton*>("Command2")->click();
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].titolo, titolo());
    EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile modificare la condizione di pagamento:");
    EXPECT_EQ(r.richieste[0].testo, "Alcune rate del documento sono chiuse.\r\nE' possibile utilizzare lo "
                                    "scadenziario passivo per riaprire le rate.");
    EXPECT_EQ(testo(f, "Text4"), "RD") << "the stored terms stay";
}

TEST_P(Ricevuti, F4SulFornitoreNonToccaUnaSchedaInModifica) {
    QPointer<SchedaParte> scheda;
    SchedaParte::registra("AnagraficaFornitori", scheda);
    EditorDocumento& f = finestra();
    nuovo(f);
    QTest::keyClick(casella(f, "Text1"), Qt::Key_F4);
    ASSERT_TRUE(scheda);
    EXPECT_EQ(scheda->aperte, QStringList({"7:Rossi Forniture"}));
    // The card in edit mode: only brought forward, its key and edit kept, even with no supplier.
    QN7Form::ButtonModifica(scheda);
    ASSERT_TRUE(scheda->inModifica());
    scheda->ID = 99;
    sql("DELETE FROM TAB_AnagFornitori");
    {
        RisposteProva r;
        QTest::keyClick(casella(f, "Text1"), Qt::Key_F4);
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    EXPECT_EQ(scheda->ID.toInt(), 99);
    EXPECT_TRUE(scheda->inModifica());
    EXPECT_EQ(scheda->aperte.size(), 1);
    delete scheda.data();
}

// Shown at its own size on a screen as narrow as 800 points, the head keeps the supplier's and the
// terms' names whole beside the long caption "Condizione di pagamento".
TEST_P(Ricevuti, LaTestataSiLeggeAncheSuUnoSchermoStretto) {
    EditorDocumento& f = finestra();
    f.show();
    nuovo(f);
    QCoreApplication::processEvents();
    for (const char* nome : {"Text1", "Text5"}) {
        QLineEdit* d = casella(f, nome);
        ASSERT_NE(d, nullptr) << nome;
        ASSERT_FALSE(d->text().isEmpty()) << nome;
        EXPECT_GE(d->contentsRect().width(), d->fontMetrics().horizontalAdvance(d->text()))
            << nome << " " << d->text().toStdString() << " cut at window width " << f.width();
    }
}

TEST_P(Ricevuti, IlNodoDellaFinestraPrincipaleApreIlDocumento) {
    documento(90, {{1, 1, 0}});
    QPointer<Principale> principale;
    QPointer<EditorDocumento> f;
    apriDallaPrincipale(principale, f);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(principale->Fg1->Rows(), 2);
    doppioClic(principale->Fg1, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(testo(*f, "Text3"), "F-9");
    delete principale.data();
}

// Supplier 7's invoice or delivery note typed and saved: "F-123" of 15/01/2025 on RB60 (30 and 60
// days, month end) with A001 3 x 100 less 10 and 5 % and the service S01 1 x 50.
class RicevutiSalvati : public Ricevuti {
protected:
    // The one message a tool shows, answered with `risposta`.
    Messaggi::Richiesta unMessaggio(EditorDocumento& f, int strumento, int risposta = Messaggi::OK) {
        RisposteProva r({risposta});
        premi(f, strumento);
        EXPECT_EQ(r.richieste.size(), 1);
        return r.richieste.value(0);
    }
    void compila(EditorDocumento& f) {
        nuovo(f);
        qobject_cast<CasellaData*>(f.controllo("Cal2"))->impostaValore(QDate(2025, 1, 15));
        scrivi(f, "Text3", "F-123");
        righeEsempio(f);
    }
    // What a save writes for document `id`, one count per table, to compare before and after.
    QString impronta(qlonglong id) {
        const Parametri p{{"id", id}};
        QStringList v;
        for (const char* q :
             {"SELECT * FROM ACQ_Head WHERE IDDoc = :id", "SELECT * FROM ACQ_Footer WHERE IDDoc = :id",
              "SELECT * FROM ACQ_Rows WHERE IDDoc = :id", "SELECT * FROM MAG_Head WHERE IDDoc = :id",
              "SELECT * FROM MAG_Rows", "SELECT * FROM PrimaNota_Head WHERE IDDoc = :id",
              "SELECT * FROM PrimaNota_Cont", "SELECT * FROM Scadenze WHERE IDDoc = :id"})
            v << QString::number(conta(q, p));
        v << valore("SELECT CostoStandard FROM MAG_AnagArticoli WHERE CodArt = 'A001'")
          << valore("SELECT IDUltFornitore FROM MAG_AnagArticoli WHERE CodArt = 'A001'")
          << valore("SELECT SUM(QtaFatturata) FROM ACQ_Rows WHERE IDDoc <> :id", p);
        return v.join(',');
    }
    // Supplier 7's order `id` of 05/01/2025 with rows (IDRiga, code, Qta): an empty code is a text
    // row. `tipo` another kind of source (12: a received delivery note).
    void ordine(int id, const QList<std::tuple<int, const char*, int>>& righe, int tipo = 11) {
        sql("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, Chiuso) VALUES (:id, :t, 7, :d, :n, 'RB60', 0)",
            {{"id", id},
             {"t", tipo},
             {"d", QDate(2025, 1, 5)},
             {"n", QString("%1").arg(id, 6, 10, QChar('0'))}});
        for (auto [r, art, q] : righe) {
            const bool testo = !*art;
            sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, "
                "ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale, LinkDocHead, LinkDocRow) "
                "VALUES "
                "(:id, :r, :t, :a, :descr, :q, 0, 10, :iva, :conto, :i, 0, :i, 0, 0)",
                {{"id", id},
                 {"r", r},
                 {"t", testo ? 3 : 1},
                 {"a", testo ? QVariant() : QVariant(art)},
                 {"descr", testo ? "Consegna urgente" : art},
                 {"q", q},
                 {"iva", testo ? "" : "22"},
                 {"conto", testo ? "" : "2.001"},
                 {"i", q * 10}});
        }
    }
    // The import window as the import tool `strumento` opens it.
    ImportaDoc* apriImporta(EditorDocumento& w, int strumento) {
        if (!RegistroFinestre::registrata("ImportaDoc"))
            registraImportaDoc();
        premi(w, strumento);
        return imp;
    }
    // Through the import tool `strumento`: the only document listed taken whole.
    void importa(EditorDocumento& w, int strumento) {
        ASSERT_TRUE(apriImporta(w, strumento));
        ASSERT_EQ(imp->Fg1->Rows(), 2);
        doppioClic(imp->Fg1, 1);
        imp->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A new invoice of supplier 7 on its terms `codice`, numbered `numero`, with A001 10 x 100.
    void suCondizione(EditorDocumento& f, const char* codice, const char* numero) {
        sql("UPDATE TAB_AnagFornitori SET CodPagamento = :c WHERE IDAnagrafica = 7", {{"c", codice}});
        nuovo(f);
        ASSERT_EQ(testo(f, "Text4"), codice);
        scrivi(f, "Text3", numero);
        riga(f, 1, "A001");
        scriviCella(f.Fg1, 1, "Qta", "10");
        scriviCella(f.Fg1, 1, "ValoreUnitario", "100");
    }
    // What the import tool `strumento` offers a new document of supplier 7: the open quantity
    // of each row of the first document it lists (none when it lists none). The new document
    // is then cancelled.
    QStringList offerti(int strumento) {
        EditorDocumento& g = finestra();
        nuovo(g);
        apriImporta(g, strumento);
        const QStringList l = aperteInImportazione();
        RisposteProva r({Messaggi::OK});
        premi(g, 4);
        return l;
    }
    // Supplier 7's document 40 of kind `tipo` (an order or a delivery note) with one row of 10
    // without item code: its quantity stays editable in an edit after the row was carried.
    void sopralluogo(int tipo) {
        ordine(40, {}, tipo);
        sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, Descrizione, Qta, QtaFatturata, ValoreUnitario, "
            "CodIVA, CodConto, Imponibile, Imposta, Totale, LinkDocHead, LinkDocRow) VALUES (40, 1, 1, "
            "'Sopralluogo', 10, 0, 10, '22', '2.001', 100, 22, 122, 0, 0)");
    }
    double qtaPresa(int doc, int r) {
        return valore("SELECT QtaFatturata FROM ACQ_Rows WHERE IDDoc = :d AND IDRiga = :r", {{"d", doc}, {"r", r}})
            .toDouble();
    }
    // A statement on `tabella` that fails from now on, on either engine.
    void guasto(const char* tabella) {
        if (db->parametri().motore() == Motore::PostgreSQL) {
            sql("CREATE FUNCTION rifiuta() RETURNS trigger LANGUAGE plpgsql AS "
                "$$BEGIN RAISE EXCEPTION 'scrittura rifiutata'; END$$");
            sql(QString("CREATE TRIGGER rifiuta BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION rifiuta()")
                    .arg(tabella));
        } else {
            sql(QString("CREATE TRIGGER rifiuta BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'scrittura "
                        "rifiutata'); END")
                    .arg(tabella));
        }
    }
};

TEST_P(RicevutiSalvati, IlSalvataggioRegistraMagazzinoPrimaNotaRateECosti) {
    const int numerazioni = conta("SELECT * FROM TAB_Numerazioni");
    EditorDocumento& f = finestra();
    compila(f);
    ASSERT_EQ(salva(f), QStringList());
    ASSERT_FALSE(f.inModifica());
    const qlonglong id = f.ID.toLongLong();
    const Parametri p{{"id", id}};
    EXPECT_EQ(valore("SELECT TipoDocumento || '|' || NumeroDocumento || '|' || CodDep FROM ACQ_Head "
                     "WHERE IDDoc = :id",
                     p),
              QString::number(tipo()) + "|F-123|MAG1");
    for (auto [colonna, atteso] : {std::pair{"TotImponibile", 306.5}, std::pair{"TotImposta", 61.43},
                                   std::pair{"TotDocumento", 367.93}})
        EXPECT_NEAR(valore(QString("SELECT %1 FROM ACQ_Head WHERE IDDoc = :id").arg(colonna), p).toDouble(),
                    atteso, 1e-9)
            << colonna;
    if (fattura()) {
        EXPECT_NEAR(valore("SELECT TotDaPagare FROM ACQ_Head WHERE IDDoc = :id", p).toDouble(), 367.93, 1e-9);
    }
    EXPECT_EQ(valore("SELECT CodIVA1 FROM ACQ_Footer WHERE IDDoc = :id", p), "10");
    EXPECT_EQ(valore("SELECT CodIVA2 FROM ACQ_Footer WHERE IDDoc = :id", p), "22");
    for (auto [colonna, atteso] : {std::pair{"Imponibile1", 50.0}, std::pair{"Aliquota1", 5.0},
                                   std::pair{"Imponibile2", 256.5}, std::pair{"Aliquota2", 56.43}})
        EXPECT_NEAR(valore(QString("SELECT %1 FROM ACQ_Footer WHERE IDDoc = :id").arg(colonna), p).toDouble(),
                    atteso, 1e-9)
            << colonna;

    // The goods received: A001 only (S01 does not move the stock), as typed.
    ASSERT_EQ(conta("SELECT * FROM MAG_Head WHERE IDDoc = :id AND CodCausale = 'ACQ'", p), 1);
    const QString movimento = valore("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id", p);
    EXPECT_EQ(valore("SELECT NumDoc FROM MAG_Head WHERE IDDoc = :id", p), "F-123");
    EXPECT_NEAR(valore("SELECT Totale FROM MAG_Head WHERE IDDoc = :id", p).toDouble(), 367.93, 1e-9);
    EXPECT_EQ(valore("SELECT CodArt FROM MAG_Rows WHERE IDMovMag = :m", {{"m", movimento}}), "A001");
    EXPECT_NEAR(valore("SELECT Qta FROM MAG_Rows WHERE IDMovMag = :m", {{"m", movimento}}).toDouble(), 3,
                1e-9);
    EXPECT_EQ(conta("SELECT * FROM MAG_Rows WHERE IDMovMag = :m", {{"m", movimento}}), 1);
    EXPECT_NEAR(valore("SELECT ValUnit FROM MAG_Rows WHERE IDMovMag = :m", {{"m", movimento}}).toDouble(),
                100, 1e-9);
    EXPECT_NEAR(valore("SELECT ImpRiga FROM MAG_Rows WHERE IDMovMag = :m", {{"m", movimento}}).toDouble(),
                256.5, 1e-9);

    // The journal and the payables: the invoice's only.
    if (fattura()) {
        EXPECT_EQ(valore("SELECT TipoCliFor FROM PrimaNota_Head WHERE IDDoc = :id AND CodCausale = 'FR'", p),
                  "2");
        EXPECT_EQ(valore("SELECT c.CodConto || '|' || c.IDCliFor FROM PrimaNota_Cont c JOIN PrimaNota_Head h "
                         "ON h.IDPrimaNota = c.IDPrimaNota WHERE h.IDDoc = :id",
                         p),
                  "2.001|7");
        EXPECT_NEAR(
            valore("SELECT c.ImportoAvere - c.ImportoDare FROM PrimaNota_Cont c JOIN PrimaNota_Head h "
                   "ON h.IDPrimaNota = c.IDPrimaNota WHERE h.IDDoc = :id",
                   p)
                .toDouble(),
            367.93, 1e-9);
        EXPECT_EQ(conta("SELECT * FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = 2", p), 2);
        for (auto [n, data, importo] :
             {std::tuple{1, QDate(2025, 2, 28), 183.97}, std::tuple{2, QDate(2025, 3, 31), 183.96}}) {
            const Parametri r{{"id", id}, {"n", n}};
            EXPECT_EQ(QDate::fromString(valore("SELECT DataScadenza FROM Scadenze WHERE IDDoc = :id AND "
                                               "TipoAnagrafica = 2 AND NrRata = :n",
                                               r)
                                            .left(10),
                                        Qt::ISODate),
                      data)
                << n;
            EXPECT_NEAR(
                valore("SELECT ImportoAvere FROM Scadenze WHERE IDDoc = :id AND NrRata = :n", r).toDouble(),
                importo, 1e-9)
                << n;
        }
    } else {
        EXPECT_EQ(conta("SELECT * FROM PrimaNota_Head WHERE IDDoc = :id", p), 0);
        EXPECT_EQ(conta("SELECT * FROM Scadenze WHERE IDDoc = :id", p), 0);
    }

    // The supplier and the unit cost net of discounts on the items.
    EXPECT_EQ(valore("SELECT IDUltFornitore FROM MAG_AnagArticoli WHERE CodArt = 'A001'"), "7");
    EXPECT_NEAR(valore("SELECT CostoStandard FROM MAG_AnagArticoli WHERE CodArt = 'A001'").toDouble(), 85.5,
                1e-9);
    EXPECT_NEAR(valore("SELECT CostoStandard FROM MAG_AnagArticoli WHERE CodArt = 'S01'").toDouble(), 50,
                1e-9);
    EXPECT_EQ(conta("SELECT * FROM TAB_Numerazioni"), numerazioni);

    // Saved again: the same movement and entry.
    const QString voce = valore("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDDoc = :id", p);
    premi(f, 1);
    ASSERT_EQ(salva(f), QStringList());
    EXPECT_EQ(valore("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id", p), movimento);
    EXPECT_EQ(valore("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDDoc = :id", p), voce);
    EXPECT_EQ(conta("SELECT * FROM MAG_Head WHERE IDDoc = :id", p), 1);

    // Deleted: the document, its movement, entry and instalments go.
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        ASSERT_FALSE(r.richieste.isEmpty());
        EXPECT_EQ(r.richieste.back().testo, "Confermi la cancellazione?");
    }
    for (const char* t : {"ACQ_Head", "ACQ_Footer", "ACQ_Rows", "MAG_Head", "PrimaNota_Head", "Scadenze"})
        EXPECT_EQ(conta(QString("SELECT * FROM %1 WHERE IDDoc = :id").arg(t), p), 0) << t;
    EXPECT_EQ(conta("SELECT * FROM MAG_Rows WHERE IDMovMag = :m", {{"m", movimento}}), 0);
}

// A received document writes its items' last supplier and standard cost while an item window shows
// one of them. The last supplier is in no box of that window: changed or not, "Modifica" says nothing
// and the edit's "Salva" stores what was typed, the last supplier kept. The standard cost is in one:
// changed by the document, "Modifica" reads the item again and says so, and a save of an edit started
// before is refused, the document's cost kept.
TEST_P(RicevutiSalvati, UnArticoloInModificaMentreIDocumentiLoRegistrano) {
    const struct {
        const char* caso;
        QVariant fornitore; // the item's last supplier before the documents
        double costo;       // and its standard cost
        bool costoCambiato;
    } casi[] = {
        {"ultimo fornitore uguale", 7, 85.5, false},
        {"ultimo fornitore cambiato", QVariant(), 85.5, false},
        {"costo cambiato", 7, 90, true},
    };
    int numero = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        sql("UPDATE MAG_AnagArticoli SET IDUltFornitore = :f, CostoStandard = :c WHERE CodArt = 'A001'",
            {{"f", c.fornitore}, {"c", c.costo}});
        FinestraArticolo a(objForm(), FinestraArticolo::Profilo::Articolo);
        a.ID = "A001";
        objForm().RSxModifica(&a, "SELECT * FROM MAG_AnagArticoli WHERE CodArt = :ID", {{"ID", "A001"}});
        ASSERT_EQ(a.Text2->text(), "Bulloni");

        EditorDocumento& f = finestra();
        nuovo(f);
        qobject_cast<CasellaData*>(f.controllo("Cal2"))->impostaValore(QDate(2025, 1, 15));
        scrivi(f, "Text3", QString("F-%1").arg(++numero));
        righeEsempio(f);
        ASSERT_EQ(salva(f), QStringList());
        ASSERT_EQ(valore("SELECT IDUltFornitore FROM MAG_AnagArticoli WHERE CodArt = 'A001'"), "7");

        RisposteProva r;
        clicStrumento(a, 1);
        ASSERT_TRUE(a.inModifica());
        if (c.costoCambiato) {
            ASSERT_EQ(r.richieste.size(), 1);
            EXPECT_EQ(r.richieste[0].intestazione, "Dati aggiornati:");
        } else {
            EXPECT_TRUE(r.richieste.isEmpty()) << r.richieste[0].testo.toStdString();
        }
        EXPECT_EQ(a.Text19->text(), "€ 85,50");
        QTest::keyClick(a.Text2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(a.Text2, "Bulloni zincati");
        QTest::keyClick(a.Text2, Qt::Key_Return);

        // Saved again while the item is in edit: at another price when the cost is to change.
        premi(f, 1);
        if (c.costoCambiato)
            scriviCella(f.Fg1, 1, "ValoreUnitario", "120");
        ASSERT_EQ(salva(f), QStringList());

        RisposteProva salvataggio;
        clicStrumento(a, 3);
        if (c.costoCambiato) {
            ASSERT_EQ(salvataggio.richieste.size(), 1);
            EXPECT_EQ(salvataggio.richieste[0].testo,
                      "Il record è stato modificato da un'altra postazione: chiudere e riaprire per vedere le "
                      "modifiche.");
            EXPECT_TRUE(a.inModifica());
            EXPECT_EQ(valore("SELECT Descrizione FROM MAG_AnagArticoli WHERE CodArt = 'A001'"), "Bulloni");
            EXPECT_NEAR(valore("SELECT CostoStandard FROM MAG_AnagArticoli WHERE CodArt = 'A001'").toDouble(),
                        102.6, 1e-9);
            RisposteProva annulla({Messaggi::OK});
            premi(a, 4);
        } else {
            EXPECT_TRUE(salvataggio.richieste.isEmpty()) << salvataggio.richieste[0].testo.toStdString();
            EXPECT_FALSE(a.inModifica());
            EXPECT_EQ(valore("SELECT Descrizione FROM MAG_AnagArticoli WHERE CodArt = 'A001'"), "Bulloni zincati");
            EXPECT_NEAR(valore("SELECT CostoStandard FROM MAG_AnagArticoli WHERE CodArt = 'A001'").toDouble(),
                        85.5, 1e-9);
            sql("UPDATE MAG_AnagArticoli SET Descrizione = 'Bulloni' WHERE CodArt = 'A001'");
        }
        EXPECT_EQ(valore("SELECT IDUltFornitore FROM MAG_AnagArticoli WHERE CodArt = 'A001'"), "7");
    }
}

// A write failing late in the save (the invoice's instalments, the delivery note's stock rows)
// leaves nothing of the save, the imported order's rows not carried, and the window in edit mode
// with its rows.
TEST_P(RicevutiSalvati, UnGuastoNelSalvataggioNonLasciaTracce) {
    ordine(10, {{1, "A001", 4}});
    EditorDocumento& f = finestra();
    compila(f);
    importa(f, fattura() ? 11 : 9);
    ASSERT_FALSE(HasFatalFailure());
    const int righe = f.Fg1->Rows();
    ASSERT_EQ(righe, 5) << "two typed rows, the order's row and its reference";
    const qlonglong id = f.ID.toLongLong();
    const QString prima = impronta(id);
    guasto(fattura() ? "Scadenze" : "MAG_Rows");
    const QStringList messaggi = salva(f);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains("scrittura rifiutata")) << messaggi[0].toStdString();
    EXPECT_EQ(impronta(id), prima);
    EXPECT_DOUBLE_EQ(qtaPresa(10, 1), 0);
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(f.Fg1->Rows(), righe);
}

// Terms with instalments but without their rows refuse the invoice's save in plain words (not
// a record error) and store nothing.
TEST_P(RicevutiSalvati, CondizioniSenzaRigheRifiutanoIlSalvataggio) {
    if (!fattura())
        GTEST_SKIP() << "no payables on a delivery note";
    sql("DELETE FROM TAB_CondizioniPagamentoRows WHERE CodPagamento = 'RB60'");
    EditorDocumento& f = finestra();
    compila(f);
    const qlonglong id = f.ID.toLongLong();
    const QString prima = impronta(id);
    RisposteProva r;
    premi(f, 3);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].titolo, "Fatture da Fornitore");
    EXPECT_EQ(r.richieste[0].intestazione, "Documento non salvato:");
    EXPECT_EQ(r.richieste[0].testo, "La Condizione di pagamento RB60 prevede 2 rate ma non indica la rata N° 1.\r\n"
                                    "Completare le rate della condizione di pagamento prima di salvare.");
    EXPECT_EQ(impronta(id), prima);
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(f.Fg1->Rows(), 3);
}

// The tools on in each state, tool by tool: opened, new, after "Annulla", "Modifica", a "Salva"
// the validation refuses (nothing changes), after "Salva". "Filtro" is never on; the imports
// (the invoice's "Importa Ordine" sits in the band of "Importa D.d.t.") only while editing.
TEST_P(RicevutiSalvati, StatiDellaBarraStrumenti) {
    const int help = fattura() ? 29 : 24;
    QList<int> consultazione{0, 1, 2, 6, 7, 8, 10, help}, modifica{3, 4, 9, 10, help};
    if (fattura()) {
        consultazione << 34;
        modifica << 11 << 34;
    }
    std::sort(consultazione.begin(), consultazione.end());
    std::sort(modifica.begin(), modifica.end());
    auto accesi = [](EditorDocumento& w) {
        QList<int> l;
        for (int id : w.ActiveBar21->identificativi())
            if (w.ActiveBar21->Tools(id).isEnabled())
                l << id;
        std::sort(l.begin(), l.end());
        return l;
    };
    EditorDocumento& f = finestra();
    compila(f);
    ASSERT_EQ(salva(f), QStringList());
    EditorDocumento& g = finestra();
    apri(g, f.ID.toInt());
    EXPECT_EQ(accesi(g), consultazione) << "opened";
    premi(g, 0);
    EXPECT_EQ(accesi(g), modifica) << "new";
    {
        RisposteProva r({Messaggi::OK});
        premi(g, 4);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Si desidera annullare l'operazione?");
        EXPECT_EQ(r.richieste[0].titolo, titolo());
    }
    EXPECT_EQ(accesi(g), consultazione) << "Annulla";
    premi(g, 1);
    EXPECT_EQ(accesi(g), modifica) << "Modifica";
    scrivi(g, "Text3", "");
    {
        RisposteProva r;
        premi(g, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Inserire il numero documento\r\n");
    }
    EXPECT_EQ(accesi(g), modifica) << "refused Salva";
    scrivi(g, "Text3", "F-124");
    ASSERT_EQ(salva(g), QStringList());
    EXPECT_EQ(accesi(g), consultazione) << "Salva";
}

TEST_P(RicevutiSalvati, EliminazioneRifiutataConRateChiuseODocumentoCollegato) {
    EditorDocumento& f = finestra();
    compila(f);
    ASSERT_EQ(salva(f), QStringList());
    const qlonglong id = f.ID.toLongLong();
    if (fattura()) {
        sql("UPDATE Scadenze SET ImportoDare = 10 WHERE IDDoc = :id AND NrRata = 1", {{"id", id}});
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare il documento:");
        EXPECT_EQ(r.richieste[0].testo, "Il documento presenta rate chiuse.\r\nE' possibile utilizzare lo "
                                        "scadenziario passivo per riaprire le rate.");
        sql("UPDATE Scadenze SET ImportoDare = 0 WHERE IDDoc = :id", {{"id", id}});
    }
    // A later document holding a row of this one.
    sql("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) "
        "VALUES (900, :t, 7, :d, 'X')",
        {{"t", fattura() ? 25 : 13}, {"d", QDate(2025, 2, 1)}});
    sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Qta, LinkDocHead, LinkDocRow) "
        "VALUES (900, 1, 1, 'A001', 1, :id, 1)",
        {{"id", id}});
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione,
                  fattura() ? "Non è possibile eliminare la Fattura:" : "Non è possibile eliminare il DDT:");
        EXPECT_EQ(r.richieste[0].testo,
                  fattura() ? "Esiste una Nota Credito Ricevuta collegata al documento corrente"
                            : "Esiste una Fattura collegata al documento corrente");
    }
    EXPECT_EQ(conta("SELECT * FROM ACQ_Head WHERE IDDoc = :id", {{"id", id}}), 1);
    EXPECT_EQ(conta("SELECT * FROM MAG_Head WHERE IDDoc = :id", {{"id", id}}), 1);
}

// Immediate terms: one instalment paid at once for the amount to pay; the stored totals leave the
// stamp out, the journal line carries it; paid, the invoice asks at "Modifica" and refuses "Elimina".
TEST_P(RicevutiSalvati, RimessaDirettaPagataSubito) {
    if (!fattura())
        GTEST_SKIP() << "no payables on a delivery note";
    sql("UPDATE TAB_CondizioniPagamentoHead SET NrRate = 0 WHERE CodPagamento = 'RD'");
    EditorDocumento& f = finestra();
    suCondizione(f, "RD", "F-7");
    ASSERT_FALSE(HasFatalFailure());
    for (auto [box, v] : {std::pair{"Text13", "10"}, std::pair{"Text37", "5"}, std::pair{"Text12", "2"},
                          std::pair{"Text36", "100"}})
        scrivi(f, box, v);
    ASSERT_EQ(salva(f), QStringList());
    const Parametri p{{"id", f.ID.toLongLong()}};
    for (auto [colonna, atteso] :
         {std::pair{"TotImponibile", 1015.0}, std::pair{"TotImposta", 223.30},
          std::pair{"TotDocumento", 1238.30}, std::pair{"TotDaPagare", 1140.30}, std::pair{"Acconto", 100.0}})
        EXPECT_NEAR(valore(QString("SELECT %1 FROM ACQ_Head WHERE IDDoc = :id").arg(colonna), p).toDouble(),
                    atteso, 1e-9)
            << colonna;
    EXPECT_NEAR(valore("SELECT c.ImportoAvere FROM PrimaNota_Cont c JOIN PrimaNota_Head h ON h.IDPrimaNota = "
                       "c.IDPrimaNota WHERE h.IDDoc = :id",
                       p)
                    .toDouble(),
                1240.30, 1e-9);
    ASSERT_EQ(conta("SELECT * FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = 2", p), 1);
    EXPECT_NEAR(valore("SELECT ImportoAvere FROM Scadenze WHERE IDDoc = :id", p).toDouble(), 1140.30, 1e-9);
    EXPECT_NEAR(valore("SELECT ImportoDare FROM Scadenze WHERE IDDoc = :id", p).toDouble(), 1140.30, 1e-9);
    EXPECT_EQ(valore("SELECT IDTipologiaPagamento FROM Scadenze WHERE IDDoc = :id", p), "2");
    EXPECT_EQ(valore("SELECT DataScadenza FROM Scadenze WHERE IDDoc = :id", p).left(10),
              valore("SELECT DataDocumento FROM ACQ_Head WHERE IDDoc = :id", p).left(10));
    const Messaggi::Richiesta modifica = unMessaggio(f, 1, Messaggi::No);
    EXPECT_EQ(modifica.testo, "Il documento presenta rate chiuse. Proseguire?");
    EXPECT_EQ(modifica.titolo, "Fatture da Fornitore");
    EXPECT_EQ(unMessaggio(f, 2).intestazione, "Non è possibile eliminare il documento:");
    EXPECT_EQ(conta("SELECT * FROM ACQ_Head WHERE IDDoc = :id", p), 1);
}

// Terms with collection costs 5 and three instalments: the look-up leaves the costs out of the
// invoice, whose amount to pay stays 1.220,00; the supplier's instalments owe them on top.
TEST_P(RicevutiSalvati, LeSpeseDellaCondizioneSiAggiungonoAlleRate) {
    if (!fattura())
        GTEST_SKIP() << "no payables on a delivery note";
    sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
        "TipoGestioneIva) VALUES ('RB3', 'Ri.Ba. 30/60/90', 3, 5, 0)");
    for (int n : {1, 2, 3})
        sql("INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
            "IDTipologiaPagamento) VALUES ('RB3', :n, :g, 0, 4)",
            {{"n", n}, {"g", 30 * n}});
    EditorDocumento& f = finestra();
    suCondizione(f, "RB3", "F-5");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(salva(f), QStringList());
    const Parametri p{{"id", f.ID.toLongLong()}};
    EXPECT_NEAR(valore("SELECT TotDaPagare FROM ACQ_Head WHERE IDDoc = :id", p).toDouble(), 1220, 1e-9);
    EXPECT_EQ(valore("SELECT SpeseIncasso FROM ACQ_Footer WHERE IDDoc = :id", p), "<null>");
    QList<double> rate;
    RecordsetPtr rs = form.GetRecordset(
        "SELECT ImportoAvere FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = 2 ORDER BY NrRata", p);
    for (; !rs->Eof(); rs->MoveNext())
        rate << rs->Field(0).toDouble();
    EXPECT_EQ(rate, QList<double>({408.33, 408.33, 408.34}));
    EXPECT_NEAR(valore("SELECT SUM(ImportoAvere) FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = 2", p)
                    .toDouble(),
                1225, 1e-9);
}

// Order 10 -> delivery note -> invoice through "Importa": each save raises its sources once, the
// invoice does not move the goods the delivery note loaded, the linked delivery note refuses its
// delete, and deleting the invoice gives the delivery note's rows back.
TEST_P(RicevutiSalvati, CatenaOrdineDDTFattura) {
    if (fattura())
        GTEST_SKIP() << "the chain runs once, from the delivery note's parameter";
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, NoMovMag, "
        "FuoriProduzione) VALUES ('N01', 1, 'Kit', '22', 'PZ', 1, 0)");
    ordine(10, {{1, "A001", 10}, {2, "N01", 5}});

    EditorDocumento& f = finestra();
    nuovo(f);
    scrivi(f, "Text3", "D-9");
    importa(f, 9);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(f.Fg1->Rows(), 4) << "two rows and the reference text row";
    ASSERT_EQ(cella(f.Fg1, 1, "Articolo"), "A001");
    scriviCella(f.Fg1, 1, "Qta", "6");
    ASSERT_EQ(salva(f), QStringList());
    const int ddt = f.ID.toInt();
    EXPECT_DOUBLE_EQ(qtaPresa(10, 1), 6);
    EXPECT_DOUBLE_EQ(qtaPresa(10, 2), 5);
    EXPECT_EQ(
        valore(
            "SELECT r.CodArt FROM MAG_Rows r JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag WHERE h.IDDoc = :d",
            {{"d", ddt}}),
        "A001");
    EXPECT_EQ(
        conta("SELECT r.CodArt FROM MAG_Rows r JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag WHERE h.IDDoc = :d",
              {{"d", ddt}}),
        1);
    premi(f, 1);
    ASSERT_EQ(salva(f), QStringList());
    EXPECT_DOUBLE_EQ(qtaPresa(10, 1), 6) << "raised once";

    std::unique_ptr<FattureRicevute> g(new FattureRicevute(objForm()));
    g->show();
    nuovo(*g);
    scrivi(*g, "Text3", "F-1");
    importa(*g, 9);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(salva(*g), QStringList());
    const int fatt = g->ID.toInt();
    EXPECT_DOUBLE_EQ(qtaPresa(ddt, 1), 6);
    EXPECT_DOUBLE_EQ(qtaPresa(ddt, 2), 5);
    EXPECT_EQ(conta("SELECT * FROM MAG_Head WHERE IDDoc = :d AND CodCausale = 'ACQ'", {{"d", fatt}}), 1);
    EXPECT_EQ(
        conta("SELECT r.CodArt FROM MAG_Rows r JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag WHERE h.IDDoc = :d",
              {{"d", fatt}}),
        0);
    const Messaggi::Richiesta rifiuto = unMessaggio(f, 2);
    EXPECT_EQ(rifiuto.titolo, "DDT Ricevuti");
    EXPECT_EQ(rifiuto.intestazione, "Non è possibile eliminare il DDT:");
    {
        RisposteProva r({Messaggi::OK});
        premi(*g, 2);
    }
    EXPECT_DOUBLE_EQ(qtaPresa(ddt, 1), 0);
    EXPECT_DOUBLE_EQ(qtaPresa(ddt, 2), 0);
    EXPECT_DOUBLE_EQ(qtaPresa(10, 1), 6);
    EXPECT_DOUBLE_EQ(qtaPresa(10, 2), 5);
    for (const char* t : {"ACQ_Head", "ACQ_Rows", "MAG_Head", "PrimaNota_Head"})
        EXPECT_EQ(conta(QString("SELECT * FROM %1 WHERE IDDoc = :d").arg(t), {{"d", fatt}}), 0) << t;
    EXPECT_EQ(conta("SELECT * FROM Scadenze WHERE IDDoc = :d AND TipoAnagrafica = 2", {{"d", fatt}}), 0);
}

// A source row's carried quantity is a count, from the supplier's order or delivery note: each
// document moves it by what it changed, the delete gives back what the document holds.
// Document A takes 4 of a row of 10 and B the 6 left; A corrected to 2 leaves 2 open and the
// source offered again; deleting B leaves 2 carried, deleting A none. One document taking all 10,
// corrected to 3, leaves 7 open.
TEST_P(RicevutiSalvati, OgniDocumentoRestituisceCiòCheNonTienePiù) {
    struct Fonte {
        const char* nome;
        int tipo;
        int strumento;
    };
    QList<Fonte> fonti{{"order", 11, fattura() ? 11 : 9}};
    if (fattura())
        fonti.append({"delivery note", 12, 9});
    auto nuovoDa = [this](EditorDocumento& f, const char* numero, int strumento) {
        nuovo(f);
        scrivi(f, "Text3", numero);
        importa(f, strumento);
    };
    for (const Fonte& fonte : fonti) {
        SCOPED_TRACE(fonte.nome);
        sql("DELETE FROM ACQ_Rows WHERE IDDoc = 40");
        sql("DELETE FROM ACQ_Head WHERE IDDoc = 40");
        sopralluogo(fonte.tipo);

        EditorDocumento& a = finestra();
        ASSERT_NO_FATAL_FAILURE(nuovoDa(a, "A-1", fonte.strumento));
        scriviCella(a.Fg1, 1, "Qta", "4");
        ASSERT_EQ(salva(a), QStringList());
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 4);
        EditorDocumento& b = finestra();
        ASSERT_NO_FATAL_FAILURE(nuovoDa(b, "B-1", fonte.strumento));
        EXPECT_EQ(cella(b.Fg1, 1, "Qta"), "6");
        ASSERT_EQ(salva(b), QStringList());
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 10);
        EXPECT_EQ(offerti(fonte.strumento), QStringList());
        EXPECT_EQ(correggiQuantita(a, "2"), QStringList());
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 8);
        EXPECT_EQ(offerti(fonte.strumento), QStringList{"2"});
        eliminaConfermato(b);
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 2);
        eliminaConfermato(a);
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 0);

        EditorDocumento& c = finestra();
        ASSERT_NO_FATAL_FAILURE(nuovoDa(c, "C-1", fonte.strumento));
        ASSERT_EQ(salva(c), QStringList());
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 10);
        EXPECT_EQ(correggiQuantita(c, "3"), QStringList());
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 3);
        EXPECT_EQ(offerti(fonte.strumento), QStringList{"7"});
        eliminaConfermato(c);
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 0);
    }
}

// The supplier's order row closed in its window, by F12 or by "Chiudi Ordine", after a document
// took 4 of its 10: the document corrected to 2 leaves it closed at every re-save; the delete
// gives back the 2 the document holds.
TEST_P(RicevutiSalvati, RigaDellOrdineChiusaRestaChiusaAlNuovoSalvataggio) {
    const int strumento = fattura() ? 11 : 9;
    for (const bool f12 : {true, false}) {
        SCOPED_TRACE(f12 ? "F12" : "Chiudi Ordine");
        sql("DELETE FROM ACQ_Rows WHERE IDDoc = 40");
        sql("DELETE FROM ACQ_Head WHERE IDDoc = 40");
        sopralluogo(11);

        EditorDocumento& a = finestra();
        nuovo(a);
        scrivi(a, "Text3", f12 ? "A-1" : "A-2");
        ASSERT_NO_FATAL_FAILURE(importa(a, strumento));
        scriviCella(a.Fg1, 1, "Qta", "4");
        ASSERT_EQ(salva(a), QStringList());
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 4);

        std::unique_ptr<EditorDocumento> ordine(finestraOrdiniFornitore().crea());
        ordine->ID = "40";
        objForm().RSxModifica(ordine.get(), DocumentiVendita::queryDocumento(FamigliaDocumento::Acquisti),
                              {{"ID", 40}});
        if (f12) {
            RisposteProva r;
            tasto(ordine->Fg1, 1, "Qta", Qt::Key_F12);
            ASSERT_EQ(r.richieste.size(), 1);
            EXPECT_EQ(r.richieste[0].titolo, "Chiusura riga");
        } else {
            {
                RisposteProva r; // the order was imported: the notice, and the edit goes on
                premi(*ordine, 1);
            }
            {
                RisposteProva r({Messaggi::Si});
                QTest::mouseClick(ordine->findChild<QCheckBox*>("Check2"), Qt::LeftButton);
            }
            ASSERT_EQ(salva(*ordine), QStringList());
        }
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 10);

        ASSERT_EQ(correggiQuantita(a, "2"), QStringList());
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 10) << "closed";
        premi(a, 1);
        ASSERT_EQ(salva(a), QStringList());
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 10) << "still closed";
        EXPECT_EQ(offerti(strumento), QStringList());
        eliminaConfermato(a);
        EXPECT_DOUBLE_EQ(qtaPresa(40, 1), 8);
    }
}

// A source whose first row is a text row is carried once, however often the document is saved.
TEST_P(RicevutiSalvati, UnaFonteConUnaRigaDiTestoInTestaSiEvadeUnaVolta) {
    ordine(20, {{1, "", 0}, {2, "A001", 4}});
    EditorDocumento& f = finestra();
    nuovo(f);
    scrivi(f, "Text3", "F-20");
    importa(f, fattura() ? 11 : 9);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(salva(f), QStringList());
    EXPECT_DOUBLE_EQ(qtaPresa(20, 2), 4);
    premi(f, 1);
    ASSERT_EQ(salva(f), QStringList());
    EXPECT_DOUBLE_EQ(qtaPresa(20, 2), 4) << "raised once";
    EXPECT_DOUBLE_EQ(qtaPresa(20, 1), 0);
}

// After "Modifica" of a saved document the supplier button opens its list only while no row
// was carried from the supplier's documents.
TEST_P(RicevutiSalvati, LeRigheImportateTengonoIlFornitore) {
    ordine(30, {{1, "A001", 4}, {2, "A001", 2}});
    EditorDocumento& f = finestra();
    nuovo(f);
    scrivi(f, "Text3", "F-30");
    importa(f, fattura() ? 11 : 9);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(salva(f), QStringList());
    const int importato = f.ID.toInt();
    compila(f);
    ASSERT_EQ(salva(f), QStringList());
    const int digitato = f.ID.toInt();

    for (auto [id, attesa] :
         {std::pair{importato, QStringList()}, std::pair{digitato, QStringList{"Anagrafica Fornitori"}}}) {
        apri(f, id);
        premi(f, 1);
        ASSERT_TRUE(f.inModifica());
        auto* pulsante = f.findChild<QPushButton*>("Command1");
        ASSERT_NE(pulsante, nullptr);
        ASSERT_TRUE(pulsante->isEnabled());
        QStringList viste;
        sceltaBrowser(viste, "Rossi Forniture", "RagioneSociale");
        pulsante->click();
        Browser::impostaAzioneModale({});
        EXPECT_EQ(viste.mid(0, 1), attesa) << id;
        ASSERT_EQ(salva(f), QStringList());
    }
    for (int id : {importato, digitato})
        EXPECT_EQ(valore("SELECT IDAnagrafica FROM ACQ_Head WHERE IDDoc = :d", {{"d", id}}), "7");
}

// The expense VAT a save stores is the document's own, not what the last document viewed showed.
TEST_P(RicevutiSalvati, LIvaSulleSpeseEQuellaDelDocumento) {
    EditorDocumento& f = finestra();
    compila(f);
    scrivi(f, "Text13", "100");
    ASSERT_EQ(salva(f), QStringList());
    apri(f, f.ID.toInt());
    nuovo(f);
    scrivi(f, "Text3", "B");
    riga(f, 1, "A001");
    scriviCella(f.Fg1, 1, "Qta", "1");
    scriviCella(f.Fg1, 1, "ValoreUnitario", "100");
    ASSERT_EQ(salva(f), QStringList());
    const Parametri p{{"id", f.ID.toLongLong()}};
    EXPECT_NEAR(valore("SELECT TotImposta FROM ACQ_Head WHERE IDDoc = :id", p).toDouble(), 22, 1e-9);
    EXPECT_NEAR(valore("SELECT TotDocumento FROM ACQ_Head WHERE IDDoc = :id", p).toDouble(), 122, 1e-9);
}

// Every missing value listed in order under the caption; nothing stored and the edit kept.
TEST_P(RicevutiSalvati, LaValidazioneElencaTuttoENonScriveNulla) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    scrivi(f, "Text4", "");
    riga(f, 1, "A001");
    riga(f, 2, "A001");
    for (int r : {1, 2})
        for (const char* c : {"CodIVA", "CodConto"})
            f.Fg1->setTextMatrix(r, f.Fg1->ColIndex(c), QString());
    if (f.controllo("Text18"))
        scrivi(f, "Text18", "10:30:00");
    RisposteProva r;
    premi(f, 3);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].titolo, titolo());
    QStringList attese{"Necessario il fornitore", "Necessaria la Condizione di pagamento",
                       "Inserire il numero documento"};
    if (f.controllo("Text18"))
        attese << "Impostare correttamente l'ora trasporto";
    attese << "Inserire il Codice IVA alla riga 1"
           << "Inserire la Contropartita alla riga 1"
           << "Inserire il Codice IVA alla riga 2"
           << "Inserire la Contropartita alla riga 2";
    EXPECT_EQ(r.richieste[0].testo.split("\r\n", Qt::SkipEmptyParts), attese);
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(f.Fg1->Rows(), 3);
    EXPECT_EQ(conta("SELECT * FROM ACQ_Rows"), 0);
    EXPECT_EQ(conta("SELECT * FROM MAG_Head"), 0);
}

// "Stampa" prints the stored document on the kind's fixed layout; "Chiudi DDT" asks, then the save
// closes every row and the delivery note.
TEST_P(RicevutiSalvati, StampaEChiusura) {
    const QString file =
        fattura() ? "Rpt/Fincati/FattureRicevute/FattRic.rpt" : "Rpt/Fincati/DDTRicevuti/DDTRic.rpt";
    ASSERT_TRUE(copiaModello(file));
    EditorDocumento& f = finestra();
    compila(f);
    ASSERT_EQ(salva(f), QStringList());
    {
        RisposteProva r;
        premi(f, 6);
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    Report* viewer = Report::aperta();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), fattura() ? "Stampa Fatture da Fornitore" : "Stampa DDT da Fornitore");
    const QStringList pagine = pagineDelPdf(viewer->pdf());
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_TRUE(pagine[0].contains("F-123"));
    EXPECT_TRUE(pagine[0].contains("Rossi Forniture"));
    EXPECT_TRUE(pagine[0].contains(QRegularExpression("Totale documento\\s+€ 367,93")))
        << pagine[0].toStdString();
    if (fattura())
        return;
    premi(f, 1);
    {
        RisposteProva r({Messaggi::Si});
        QTest::mouseClick(f.findChild<QCheckBox*>("Check2"), Qt::LeftButton);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "DDT da Fornitore");
        EXPECT_TRUE(r.richieste[0].testo.endsWith("\r\nProseguire?"));
    }
    ASSERT_EQ(salva(f), QStringList());
    const Parametri p{{"id", f.ID.toLongLong()}};
    EXPECT_EQ(valore("SELECT Chiuso FROM ACQ_Head WHERE IDDoc = :id", p), "1");
    EXPECT_EQ(conta("SELECT * FROM ACQ_Rows WHERE IDDoc = :id AND QtaFatturata = Qta", p), 2);
    // A received invoice no longer offers it.
    std::unique_ptr<FattureRicevute> g(new FattureRicevute(objForm()));
    g->show();
    nuovo(*g);
    ASSERT_TRUE(apriImporta(*g, 9));
    EXPECT_EQ(imp->Fg1->Rows(), 1) << "no delivery note to import";
    imp->close();
}

// "Eti" hands the labels window the document's key; "Scadenzario" opens the supplier's payables.
TEST_P(RicevutiSalvati, EtichetteEScadenzario) {
    EditorDocumento& f = finestra();
    compila(f);
    ASSERT_EQ(salva(f), QStringList());
    QPointer<QWidget> etichette;
    RegistroFinestre::registra("StampaEtichette", [&etichette] {
        auto* w = new QWidget();
        (new QLineEdit(w))->setObjectName("Text1");
        etichette = w;
        return w;
    });
    f.ActiveBar21->Tools(10).trigger();
    ASSERT_TRUE(etichette);
    EXPECT_EQ(etichette->findChild<QLineEdit*>("Text1")->text(), f.ID.toString());
    delete etichette.data();
    QStringList nomi;
    for (int id : f.ActiveBar21->identificativi())
        nomi << f.ActiveBar21->Tools(id).Name();
    EXPECT_EQ(nomi.contains("Scadenzario"), fattura());
    EXPECT_TRUE(nomi.contains("Stampa"));
    EXPECT_EQ(nomi.contains("ImportaDDT"), fattura());
    EXPECT_TRUE(nomi.contains("ImportaOrdine"));
    EXPECT_FALSE(f.ActiveBar21->Tools(9).isEnabled()) << "imports only while editing";

    // "Scadenzario" (the invoice's): nothing while its window is not registered, then the
    // supplier's payables, and nothing for a document without a supplier.
    struct Scadenzario : FinestraRecord {
        explicit Scadenzario(QN7Form& f) : FinestraRecord(f, "ScadenzarioPassivo") {}
        QStringList aperti;
        void LOADxLettura(RecordsetPtr RS) override { aperti << ID.toString() + ":" + RS->testo("RagioneSociale"); }
        void SalvaDati(RecordsetPtr, RecordsetPtr) override {}
    };
    QPointer<Scadenzario> scadenzario;
    if (fattura()) {
        {
            RisposteProva r;
            premi(f, 34);
            EXPECT_TRUE(r.richieste.isEmpty());
        }
        RegistroFinestre::registra("ScadenzarioPassivo", [&scadenzario] {
            scadenzario = new Scadenzario(objForm());
            return scadenzario.data();
        });
        premi(f, 34);
        ASSERT_TRUE(scadenzario);
        EXPECT_EQ(scadenzario->aperti, QStringList{"7:Rossi Forniture"});
    }

    // Without a supplier the imports refuse.
    premi(f, 0);
    if (scadenzario) {
        premi(f, 34);
        EXPECT_EQ(scadenzario->aperti.size(), 1);
        delete scadenzario.data();
    }
    struct Caso {
        int strumento;
        const char* titolo;
        const char* fine;
    };
    QList<Caso> casi{{9, "Importazione Ordine", "importazione Ordine a Fornitore"}};
    if (fattura())
        casi = {{9, "Importazione D.d.t.", "importazione D.d.t."},
                {11, "Importazione Ordine", "importazione Ordine a Fornitore"}};
    for (const Caso& c : casi) {
        const Messaggi::Richiesta m = unMessaggio(f, c.strumento);
        EXPECT_EQ(m.titolo, c.titolo);
        EXPECT_EQ(m.intestazione, "Necessario il fornitore:");
        EXPECT_EQ(m.testo,
                  QString("Occorre inserire prima il fornitore per effettuare la procedura di ") + c.fine);
    }
}

INSTANTIATE_TEST_SUITE_P(Finestre, Ricevuti,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreRicevute())),
                         nomeProvaFatture);
INSTANTIATE_TEST_SUITE_P(Finestre, RicevutiSalvati,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreRicevute())),
                         nomeProvaFatture);

} // namespace
