#include "ProvaFatture.h"

#include "DDTRicevuti/DDTRicevuti.h"
#include "FattureRicevute/FattureRicevute.h"
#include "Lotti.h"

#include <QCheckBox>

namespace {

// The received invoice and the received delivery note: one editor in two profiles, run as one
// suite. Supplier 7 "Rossi Forniture" (terms RB60, no price list), warehouse MAG1 by default,
// item A001 (standard cost 90, base unit PZ, VAT 22) and service S01 (VAT 10).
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

    riga(f, 1, "A001");
    scriviCella(f.Fg1, 1, "Qta", "3");
    scriviCella(f.Fg1, 1, "ValoreUnitario", "100");
    scriviCella(f.Fg1, 1, "Sconto1 %", "10");
    scriviCella(f.Fg1, 1, "Sconto2 %", "5");
    riga(f, 2, "S01", 2);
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
    premi(g, 1);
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
    for (const char* colonna : {"Lotto", "Articolo", "CodIVA", "CodConto"})
        pulsante(g.Fg1, 2, colonna);
    EXPECT_FALSE(aperta) << "a locked cell's button does nothing";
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

std::vector<FinestraFatture> finestreRicevute() {
    return {
        {"FattureRicevute", &FattureRicevute::profilo,
         []() -> EditorDocumento* { return new FattureRicevute(objForm()); }, "Fatture da Fornitore",
         "FattureRicevute", "FatRic"},
        {"DDTRicevuti", &DDTRicevuti::profilo,
         []() -> EditorDocumento* { return new DDTRicevuti(objForm()); }, "DDT da Fornitore", "DDTRicevuti",
         "DdtRic"},
    };
}

INSTANTIATE_TEST_SUITE_P(Finestre, Ricevuti,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreRicevute())),
                         nomeProvaFatture);

} // namespace
