// Printing through the invoice windows' "Stampa": the shipped layouts of Rpt/Fincati/FattureEmesse
// render a saved invoice to PDF, whose text (pdftotext) must carry every fact of an Italian
// invoice, page after page.

#include "ProvaFatture.h"

#include "CreazioneDatabase.h"
#include "Report.h"
#include "SalvataggioDocumento.h"

namespace {

// Fixture for printing: it seeds the company, its default bank, customer 1 with a name holding <,
// > and &, a shipping address, a second VAT code, two-instalment terms, a transport reason, a
// carrier and three articles, then saves invoices through the save service and prints them from
// the invoice window.
class StampaFatture : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        // Both layouts are copied because stampa picks one by the kind under test: the
        // accompanying one for kind 22, the plain one otherwise.
        for (const char* layout : {"Fattura.rpt", "FatturaAccompagnatoria.rpt"})
            ASSERT_TRUE(copiaModello(QString("Rpt/Fincati/FattureEmesse/") + layout));
        // The company, its bank, a customer whose name needs escaping, a shipping address, the
        // second VAT rate, terms of two instalments with the VAT on the first, a carrier.
        sql("UPDATE TAB_ParametriAzienda SET RagioneSociale = 'Quintaris Forniture Srl', Indirizzo = 'Via "
            "Emilia 10', Cap = '40026', Citta = 'Imola', Provincia = 'BO', PartitaIva = '09876543210', "
            "CodiceFiscale = '09876543210', Telefono = '0542 123456'");
        // BancaDefault = 1 marks this bank as the company's default one; the first test looks for
        // its IBAN on the page.
        sql("INSERT INTO TAB_BancheAzienda (IDBanca, Descrizione, Agenzia, IBAN, BancaDefault) VALUES (1, "
            "'Banca di Imola', 'Filiale 3', 'IT60X0542811101000000123456', 1)");
        // salva always saves for customer 1, so this name is the one printed; the tests expect it
        // back exactly, angle brackets and ampersand included.
        sql("UPDATE TAB_Anagrafiche SET RagioneSociale = 'Bar <Da Mario> & Figli', CodiceFiscale = "
            "'01234567890' WHERE IDAnagrafica = 1");
        // IDIndirizzo 1 is the value salva puts in idIndirizzoMerce, so this is the goods' address
        // printed.
        sql("INSERT INTO TAB_AnagIndirizzi (IDIndirizzo, IDAnagrafica, RagioneSociale, Indirizzo, Cap, "
            "Citta, "
            "Provincia) VALUES (1, 1, 'Magazzino Da Mario', 'Via Po 3', '40121', 'Bologna', 'BO')");
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('10', 'Ridotta', 10)");
        // Two instalments, with TipoGestioneIva 1. On the fixture invoice the printed amounts show
        // how the VAT is split: taxable 356,50 halved gives 178,25 each, and the first also
        // carries the whole VAT of 66,43, giving 244,68.
        sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
            "TipoGestioneIva) VALUES ('RB2', 'Ri.Ba. 30/60', 2, 0, 1)");
        // Instalment 1 at 30 days, instalment 2 at 60, both with FineMese set; the test reads the
        // resulting dates from Scadenze rather than working them out.
        for (int rata : {1, 2})
            sql("INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
                "IDTipologiaPagamento) VALUES ('RB2', :n, :g, 1, 4)",
                {{"n", rata}, {"g", rata * 30}});
        sql("INSERT INTO TAB_CausaliTrasporto (CodCauTrasporto, Descrizione) VALUES ('V', 'Vendita')");
        // Registry 3 is flagged as a carrier and is the one salva sets as idVettore1; it prints as
        // "Trasporti Veloci Spa - Faenza".
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Citta, Vettore) VALUES (3, "
            "'Trasporti "
            "Veloci Spa', 'Faenza', 1)");
        // The rows' articles; each description is the code itself, and the rows carry their own
        // descriptions.
        for (const char* art : {"A", "B", "C"})
            sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, NoMovMag) VALUES (:a, 1, "
                ":a, 0)",
                {{"a", art}});
    }
    // A viewer left open by a print is closed, and pending deleteLater calls are run so it is
    // destroyed before the base teardown.
    void TearDown() override {
        if (Report* r = Report::aperta())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Fatture::TearDown();
    }

    // A row as the grid stores it: tipo 1 is an article row, tipo 3 a text row, which salva writes
    // with no unit and no account. imponibile and imposta are given, not computed, so they must
    // already agree with qta, prezzo and the discounts.
    struct Riga {
        int tipo;
        QString art;
        QString descrizione;
        double qta, prezzo, sconto1, sconto2;
        QString iva;
        double imponibile, imposta;
        QString nota = {};
    };

    // Writes the rows as the grid leaves them and saves the document of the test's kind with
    // the save service, which numbers it and writes its footer slots and instalments.
    void salva(int id, const QVector<Riga>& righe) {
        // Only the id is written to the head; the save service fills the rest, including the
        // number.
        sql("INSERT INTO VEN_Head (IDDoc) VALUES (:id)", {{"id", id}});
        double imponibile = 0, imposta = 0;
        int nr = 0;
        for (const Riga& r : righe) {
            // IDRiga runs from 1 in the order of righe, and Totale is always imponibile + imposta.
            sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, CodUnMis, Qta, "
                "ValoreUnitario, PercSconto1, PercSconto2, CodIVA, CodConto, Imponibile, Imposta, Totale, "
                "FattoreConversione) VALUES (:id, :nr, :t, :art, :d, :um, :q, :p, :s1, :s2, :iva, :conto, "
                ":imp, "
                ":tax, :tot, 1)",
                {{"id", id},
                 {"nr", ++nr},
                 {"t", r.tipo},
                 {"art", r.art},
                 {"d", r.descrizione},
                 {"um", r.tipo == 3 ? QVariant() : QVariant("PZ")},
                 {"q", r.qta},
                 {"p", r.prezzo},
                 {"s1", r.sconto1},
                 {"s2", r.sconto2},
                 {"iva", r.iva},
                 {"conto", r.tipo == 3 ? QVariant() : QVariant("1.001")},
                 {"imp", r.imponibile},
                 {"tax", r.imposta},
                 {"tot", r.imponibile + r.imposta}});
            // A note is stored only when non-empty, keyed by the same document and row number.
            if (!r.nota.isEmpty())
                sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (:id, :nr, 1, :n)",
                    {{"id", id}, {"nr", nr}, {"n", r.nota}});
            imponibile += r.imponibile;
            imposta += r.imposta;
        }
        // The head totals are the sums of the rows. For the fixture invoice that is 356,50
        // taxable, 66,43 VAT and 422,93 to pay.
        DocumentoDaSalvare d;
        d.testa.idDoc = id;
        d.testa.idAnagrafica = 1;
        d.testa.dataDocumento = QDate(2026, 3, 10);
        d.testa.codPagamento = "RB2";
        d.testa.codListino = "L1";
        d.testa.totImponibile = imponibile;
        d.testa.totImpostaMostrata = imposta;
        d.testa.totDocumentoMostrato = imponibile + imposta;
        d.testa.totDaPagare = imponibile + imposta;
        // Row notes are asked to print; both tests look for each row's note on the page.
        d.testa.stampaNoteArticoli = true;
        d.testa.scadenzeInFattura = true;
        d.testa.nostroRif = "Ordine 15";
        d.testa.vostroRif = "Vs. ordine 77";
        d.testa.commento = "Merce resa franco magazzino";
        // The transport fields below are checked only on the accompanying invoice (kind 22).
        d.piede.idIndirizzoMerce = 1;
        d.piede.causaleTrasporto = "V";
        d.piede.codPorto = "01";
        d.piede.codTrasporto = "03";
        d.piede.oraTrasporto = "08:30";
        d.piede.dataTrasporto = QDate(2026, 3, 11);
        d.piede.totNumColli = 4;
        d.piede.totPesoLordo = 52.5;
        d.piede.totPesoNetto = 48;
        d.piede.aspetto = "Scatole";
        d.piede.idVettore1 = 3;
        SalvataggioDocumento::salva(form, d, profilo().regole);
    }

    // The fixture invoice: A 3 x 100,00 less 10 + 5 % at 22 %, B 1 x 60,00 and C 2 x 20,00 at
    // 10 %, a text row, and a long description on A.
    void fatturaTipo(int id) {
        // Row A: 3 × 100,00 = 300,00, less 10 % = 270,00, less 5 % = 256,50, and 22 % of that is
        // 56,43. Row B: 60,00 at 10 % = 6,00. Row C: 2 × 20,00 = 40,00 at 10 % = 4,00.
        salva(id, {{1, "A", "Sedia in faggio", 3, 100, 10, 5, "22", 256.5, 56.43, "Finitura opaca su misura"},
                   {3, "", "Consegna al piano", 0, 0, 0, 0, "", 0, 0},
                   {1, "B", "Tavolino", 1, 60, 0, 0, "10", 60, 6},
                   {1, "C", "Cuscino", 2, 20, 0, 0, "10", 40, 4}});
    }

    // Opens the document, presses "Stampa" on the kind's own layout and gives the PDF's pages as
    // text, laid out as printed.
    QStringList stampa(int id) {
        EditorDocumento& f = finestra();
        apri(f, id);
        f.fincati->setCurrentIndex(
            f.fincati->findText(tipo() == 22 ? "FatturaAccompagnatoria.rpt" : "Fattura.rpt"));
        // Tool 6 is "Stampa"; it prints on the layout now selected in the fincati box.
        premi(f, 6);
        // QG_PDF_PROVA names a file that keeps the PDF (docs/images/fattura.png is its first page).
        if (qEnvironmentVariableIsSet("QG_PDF_PROVA") && Report::aperta()) {
            QFile copia(qEnvironmentVariable("QG_PDF_PROVA"));
            if (copia.open(QIODevice::WriteOnly))
                copia.write(Report::aperta()->pdf());
        }
        Report* r = Report::aperta();
        // With no viewer the list is empty, so the callers' page-count assertions fail rather than
        // dereferencing null.
        return r ? pagineDelPdf(r->pdf()) : QStringList();
    }
    // Searches the page text for the pattern anywhere, not as a whole line, so callers must escape
    // regex characters such as + and ..
    static bool riga(const QString& testo, const QString& modello) {
        return testo.contains(QRegularExpression(modello));
    }
};

TEST_P(StampaFatture, LaFatturaStampataHaIDatiFiscaliEIConti) {
    fatturaTipo(10);
    // The number is read back because only the save service assigns it.
    const QString numero = valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = 10");
    ASSERT_FALSE(numero.isEmpty());
    const QStringList pagine = stampa(10);
    ASSERT_EQ(pagine.size(), 1) << "pdftotext (poppler-utils) must read the PDF";
    const QString t = pagine[0];

    // Company and customer, with their VAT numbers; the name exactly as typed.
    for (const char* atteso :
         {"Quintaris Forniture Srl", "P. IVA 09876543210", "Bar <Da Mario> & Figli", "P. IVA 01234567890",
          "Magazzino Da Mario", "Via Po 3", "IT60X0542811101000000123456", "Ri.Ba. 30/60", "Ordine 15",
          "Vs. ordine 77", "Merce resa franco magazzino", "Pagina 1 di 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.toStdString();
    // The number and the date must be separated only by whitespace.
    EXPECT_TRUE(riga(t, numero + "\\s+10/03/2026")) << "number and date";
    // On kind 4, "Fattura" must stand as a whole word not followed by " accompagnatoria"; any
    // other kind must show the accompanying caption.
    EXPECT_TRUE(riga(t, tipo() == 4 ? "\\bFattura\\b(?! accompagnatoria)" : "Fattura accompagnatoria"));

    // Rows in order, each with its amount; the text row and the long description as written.
    EXPECT_TRUE(riga(t, "A\\s+Sedia in faggio\\s+PZ\\s+3,00\\s+100,00\\s+10,00 \\+ 5,00\\s+256,50\\s+22"));
    EXPECT_TRUE(riga(t, "Finitura opaca su misura"));
    EXPECT_TRUE(riga(t, "Consegna al piano"));
    EXPECT_TRUE(riga(t, "B\\s+Tavolino\\s+PZ\\s+1,00\\s+60,00\\s+60,00\\s+10"));
    EXPECT_TRUE(riga(t, "C\\s+Cuscino\\s+PZ\\s+2,00\\s+20,00\\s+40,00\\s+10"));
    EXPECT_LT(t.indexOf("Sedia"), t.indexOf("Consegna al piano"));
    EXPECT_LT(t.indexOf("Consegna al piano"), t.indexOf("Tavolino"));

    // VAT breakdown, totals and the two instalments with their dates, to the cent.
    EXPECT_TRUE(riga(t, "22\\s+22,00 %\\s+256,50\\s+56,43"));
    EXPECT_TRUE(riga(t, "10\\s+10,00 %\\s+100,00\\s+10,00"));
    EXPECT_TRUE(riga(t, "Totale imponibile\\s+€ 356,50"));
    EXPECT_TRUE(riga(t, "Totale IVA\\s+€ 66,43"));
    EXPECT_TRUE(riga(t, "Totale documento\\s+€ 422,93"));
    EXPECT_TRUE(riga(t, "Netto a pagare\\s+€ 422,93"));
    const QDate prima = QDate::fromString(
        valore("SELECT DataScadenza FROM Scadenze WHERE IDDoc = 10 AND NrRata = 1"), Qt::ISODate);
    const QDate seconda = QDate::fromString(
        valore("SELECT DataScadenza FROM Scadenze WHERE IDDoc = 10 AND NrRata = 2"), Qt::ISODate);
    ASSERT_TRUE(prima.isValid() && seconda.isValid());
    // 244,68 = 178,25 + 66,43 for the first instalment; ".*" allows other columns between the date
    // and the amount.
    EXPECT_TRUE(riga(t, "1\\s+" + prima.toString("dd/MM/yyyy") + ".*€ 244,68"));
    EXPECT_TRUE(riga(t, "2\\s+" + seconda.toString("dd/MM/yyyy") + ".*€ 178,25"));

    // The accompanying invoice adds its transport block; the plain invoice has none.
    EXPECT_EQ(t.contains("Causale del trasporto"), tipo() == 22);
    if (tipo() == 22) {
        for (const char* atteso : {"V Vendita", "Vettore", "Franco", "Trasporti Veloci Spa - Faenza",
                                   "Scatole", "11/03/2026 08:30", "52,50", "48,00", "Firma del conducente"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso;
        // In pdftotext's layout the number of packages sits on the line below the "Colli" caption.
        EXPECT_TRUE(riga(t, "Colli[^\\n]*\\n[^\\n]*\\b4\\b"));
        // The company parameter turns the caption into the receipt's.
        sql("UPDATE TAB_ParametriAzienda SET VisualizzaDispComplMenu = 1");
        const QStringList ricevuta = stampa(10);
        ASSERT_EQ(ricevuta.size(), 1);
        EXPECT_TRUE(ricevuta[0].contains("Ricevuta fiscale"));
        EXPECT_FALSE(ricevuta[0].contains("Fattura accompagnatoria"));
    }
}

// 300 rows of 10,00 at 22 % give 3.000,00 + 660,00 = 3.660,00, which must appear on the last page
// only.
TEST_P(StampaFatture, UnaFatturaLungaRipeteLaTestataENonSpezzaLeRighe) {
    QVector<Riga> righe;
    for (int i = 1; i <= 300; ++i)
        righe.append({1, "A", QString("Articolo numero %1 fine").arg(i), 1, 10, 0, 0, "22", 10, 2.2,
                      QString("Nota della riga %1 fine").arg(i)});
    salva(11, righe);
    const QStringList pagine = stampa(11);
    ASSERT_GT(pagine.size(), 3);
    const int n = pagine.size();
    for (int p = 0; p < n; ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pagine[p].contains("Bar <Da Mario> & Figli"));
        EXPECT_TRUE(pagine[p].contains("P. IVA 09876543210"));
        EXPECT_TRUE(pagine[p].contains(QString("Pagina %1 di %2").arg(p + 1).arg(n)));
        EXPECT_TRUE(pagine[p].contains("Descrizione"));
        EXPECT_EQ(pagine[p].contains("Totale documento"), p == n - 1);
        EXPECT_EQ(pagine[p].contains("€ 3.660,00"), p == n - 1);
    }
    // Every row on one page, with its long description; in order.
    int pagina = 0;
    for (int i = 1; i <= 300; ++i) {
        const QString articolo = QString("Articolo numero %1 fine").arg(i);
        while (pagina < n && !pagine[pagina].contains(articolo))
            ++pagina;
        ASSERT_LT(pagina, n) << articolo.toStdString();
        EXPECT_TRUE(pagine[pagina].contains(QString("Nota della riga %1 fine").arg(i))) << i;
    }
}

TEST_P(StampaFatture, UnFincatoMancanteOFuoriCartellaNonSiStampa) {
    fatturaTipo(12);
    // The column name comes from the profile and is put into the SQL as a quoted identifier.
    const QString colonna = QString("\"%1\"").arg(profilo().colonnaLayout);
    // Backslashes, as the expected message must show the folder.
    const QString cartella = "Rpt\\Fincati\\" + profilo().cartellaLayout;
    // The stored default now names a file that is not in the folder.
    sql(QString("UPDATE Report_Default SET %1 = 'Sparito.rpt'").arg(colonna));
    EditorDocumento& f = finestra();
    apri(f, 12);
    ASSERT_EQ(f.fincati->itemText(0), "Sparito.rpt") << "the stored default is offered first";
    const struct {
        const char* layout;
        const char* messaggio;
        // Per case: the layout chosen, a fragment of the one message expected, and what
        // Report_Default must hold afterwards. Names that climb out of the folder leave the
        // default unchanged; a plain name that is missing still becomes the default.
        const char* predefinito;
    } casi[] = {
        {"Sparito.rpt", "non si trova nella cartella", "Sparito.rpt"},
        {"..\\..\\Tabelle\\SchedaCli.rpt", "non è valido", "Sparito.rpt"},
        {"../Fattura.rpt", "non è valido", "Sparito.rpt"},
        {"Altro.rpt", "non si trova nella cartella", "Altro.rpt"}, // a missing file is still kept
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.layout);
        // Names not offered by the box are added so they can be selected.
        if (f.fincati->findText(c.layout) < 0)
            f.fincati->addItem(c.layout);
        f.fincati->setCurrentIndex(f.fincati->findText(c.layout));
        // Created before the press so it collects the prompt; it is a new one on each pass.
        RisposteProva r;
        premi(f, 6);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_TRUE(r.richieste[0].testo.contains(QString::fromUtf8(c.messaggio)));
        EXPECT_TRUE(r.richieste[0].testo.contains(QString("\"%1\"").arg(c.layout)));
        EXPECT_TRUE(r.richieste[0].testo.contains(cartella));
        // A refused layout opens no viewer.
        EXPECT_EQ(Report::aperta(), nullptr);
        EXPECT_EQ(valore(QString("SELECT %1 FROM Report_Default").arg(colonna)), c.predefinito);
    }
}

FINESTRE_FATTURE(StampaFatture);

// The demo company as scripts/run creates it (--crea-azienda Demo ... --dati-dimostrativi): a
// first invoice, typed in the window and printed, has the company's name, address and VAT number
// in its heading and footer, and its collection costs carry VAT at 22 %.
class AziendaDimostrativa : public Fatture {
protected:
    // Both layouts are copied because the test picks one by kind.
    void SetUp() override {
        Fatture::SetUp();
        ASSERT_TRUE(copiaModello("Rpt/Fincati/FattureEmesse/Fattura.rpt"));
        ASSERT_TRUE(copiaModello("Rpt/Fincati/FattureEmesse/FatturaAccompagnatoria.rpt"));
    }
    void TearDown() override {
        if (Report* r = Report::aperta())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Fatture::TearDown();
    }
};

TEST_P(AziendaDimostrativa, LaPrimaFatturaHaLIntestazioneEIvaSulleSpeseDIncasso) {
    // A new company has an empty name and an empty expense VAT code, so the joined value is just
    // the separator.
    ASSERT_EQ(valore("SELECT RagioneSociale || '|' || CodIVABolli FROM TAB_ParametriAzienda"), "|")
        << "a new company has neither";
    CreazioneDatabase::datiDimostrativi(db->parametri());
    EXPECT_EQ(valore("SELECT CodIVABolli FROM TAB_ParametriAzienda"), "22");

    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    scriviCella(f.Fg1, 1, "Descrizione", "Consulenza");
    scriviCella(f.Fg1, 1, "CodIVA", "22");
    scriviCella(f.Fg1, 1, "Qta", "1");
    scriviCella(f.Fg1, 1, "ValoreUnitario", "100");
    // Text13 takes 2,00 of collection costs. With them the VAT is (100,00 + 2,00) × 22 % = 22,44
    // and the total 124,44.
    scrivi(f, "Text13", "2");
    ASSERT_EQ(testo(f, "Text7"), "€ 22,44") << "22 % of the row and of the collection costs";
    // An empty list means the save raised no message.
    ASSERT_EQ(salva(f), QStringList());
    const int id = int(f.ID.toLongLong());
    EXPECT_NEAR(valore("SELECT TotImposta FROM VEN_Head WHERE IDDoc = :id", {{"id", id}}).toDouble(), 22.44,
                1e-9);

    f.fincati->setCurrentIndex(
        f.fincati->findText(tipo() == 22 ? "FatturaAccompagnatoria.rpt" : "Fattura.rpt"));
    premi(f, 6);
    ASSERT_NE(Report::aperta(), nullptr);
    const QStringList pagine = pagineDelPdf(Report::aperta()->pdf());
    ASSERT_EQ(pagine.size(), 1) << "pdftotext (poppler-utils) must read the PDF";
    const QString& t = pagine[0];
    for (const char* atteso :
         {"Azienda Dimostrativa Srl", "Via Roma 1", "40121 Bologna (BO)", "P. IVA 12345678903",
          "Azienda Dimostrativa Srl - Via Roma 1 40121 Bologna - P. IVA 12345678903"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression("Totale IVA\\s+€ 22,44"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression("di cui spese incasso\\s+€ 2,00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression("Totale imponibile\\s+€ 102,00"))) << t.toStdString();
    // The costs are in the VAT table under the expense code, with the row's taxable and VAT.
    EXPECT_TRUE(t.contains(QRegularExpression("\\b22\\s+22,00 %\\s+102,00\\s+22,44"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QRegularExpression("Totale documento\\s+€ 124,44"))) << t.toStdString();

    // Run again (scripts/run does it at every start), it leaves a named company as it is.
    sql("UPDATE TAB_ParametriAzienda SET RagioneSociale = 'Mia Srl', CodIVABolli = '10'");
    // On a second run the name and the code set just above must be left unchanged.
    CreazioneDatabase::datiDimostrativi(db->parametri());
    EXPECT_EQ(valore("SELECT RagioneSociale || '|' || CodIVABolli FROM TAB_ParametriAzienda"), "Mia Srl|10");
}

FINESTRE_FATTURE(AziendaDimostrativa);

} // namespace
