/*
 * Checks the document arithmetic at three levels: one row's amounts and net prices through
 * CalcoloRighe, a document's footer totals and typed boxes through TotaliDocumento, and, on every
 * test database engine, the lookups that read list prices, item defaults, VAT rates and company
 * parameters from tables the fixture fills. The pure cases are tables of inputs and expected
 * values walked in a loop, each tagged with its name so a failing row can be found. The last
 * fixture drives the long-description editor through the action set with impostaAzioneModale,
 * which types into the dialog during DescrizioneSpec::apri, then reads the Note table to see what
 * was stored.
 */
#include "ProvaFinestre.h"

#include "CalcoloRighe.h"
#include "DescrizioneSpec.h"
#include "Errori.h"
#include "TotaliDocumento.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {

using CalcoloRighe::ImportiRiga;
using CalcoloRighe::ParametriRighe;
using CalcoloRighe::Riga;

// ---- row amounts ----

struct CasoRiga {
    const char* nome;
    Riga riga;
    ParametriRighe parametri;
    ImportiRiga atteso;
};

TEST(CalcoliRighe, Casi) {
    const ParametriRighe nessuno;
    ParametriRighe decimali4;
    decimali4.decimali4ValUnit = true;
    ParametriRighe peso;
    peso.controlliFattoConv = true;
    ParametriRighe ivati;
    ivati.prezziIvati = true;
    // 1000 / 122 is 10 with its 22 % VAT taken off (10 / 1.22); three such units add back to
    // exactly 30 only if this net is not rounded to cents.
    const double netto10 = 1000.0 / 122.0; // 10 with VAT 22 %, netted

    // Amounts are compared to 1e-9, so every expected value is exact: in the first case 3 × 100 =
    // 300, less 10 % is 270, less 5 % is 256.5, and 22 % of that is 56.43, for 312.93. The offer
    // rows expect a tax of 5.643, so the tax is not rounded to cents.
    const CasoRiga casi[] = {
        {"cascaded discounts", {1, 3, 0, 100, 10, 5, 22}, nessuno, {256.5, 56.43, 312.93}},
        {"four decimals add nothing to the amounts",
         {1, 3, 0, 100, 10, 5, 22},
         decimali4,
         {256.5, 56.43, 312.93}},
        {"service row", {2, 3, 0, 100, 10, 5, 22}, nessuno, {256.5, 56.43, 312.93}},
        {"half cent rounds up", {1, 1, 0, 0.125, 0, 0, 0}, nessuno, {0.13, 0, 0.13}},
        {"half cent rounds up with four decimals", {1, 1, 0, 0.125, 0, 0, 0}, decimali4, {0.13, 0, 0.13}},
        {"1.005 is a cent more on paper", {1, 1, 0, 1.005, 0, 0, 0}, nessuno, {1.01, 0, 1.01}},
        {"negative quantity rounds away from zero", {1, -1, 0, 0.125, 0, 0, 0}, nessuno, {-0.13, 0, -0.13}},
        {"free goods bill only their VAT", {4, 2, 0, 50, 0, 0, 22}, nessuno, {0, 22, 22}},
        {"text row carries nothing", {3, 2, 0, 50, 10, 0, 22}, nessuno, {0, 0, 0}},
        {"text row carries nothing with four decimals", {3, 0, 0, 0, 0, 0, 0}, decimali4, {0, 0, 0}},
        {"billed by weight", {1, 3, 2.5, 10, 0, 0, 10}, peso, {25, 2.5, 27.5}},
        {"quantity ignored when billed by weight", {1, 3, 0, 10, 0, 0, 10}, peso, {0, 0, 0}},
        {"VAT-inclusive prices keep their precision",
         {1, 3, 0, netto10, 0, 0, 22},
         ivati,
         {3 * netto10, 3 * netto10 * 0.22, 30}},
        {"unknown VAT code gives no VAT", {1, 2, 0, 7.5, 0, 0, 0}, nessuno, {15, 0, 15}},
        {"an order row", {1, 2, 0, 100, 10, 5, 22}, nessuno, {171, 37.62, 208.62}},
        {"the same row as free goods", {4, 2, 0, 100, 10, 5, 22}, nessuno, {0, 37.62, 37.62}},
        {"an offer row", {1, 3, 0, 10, 10, 5, 22}, nessuno, {25.65, 5.643, 31.293}},
        {"an offer row with four decimals", {1, 3, 0, 10, 10, 5, 22}, decimali4, {25.65, 5.643, 31.293}},
        {"the same offer row as free goods", {4, 3, 0, 10, 10, 5, 22}, nessuno, {0, 5.643, 5.643}},
    };
    for (const CasoRiga& c : casi) {
        // All cases share the EXPECT lines below, so the trace names the case that failed.
        SCOPED_TRACE(c.nome);
        const ImportiRiga r = CalcoloRighe::importi(c.riga, c.parametri);
        EXPECT_NEAR(r.imponibile, c.atteso.imponibile, 1e-9);
        EXPECT_NEAR(r.imposta, c.atteso.imposta, 1e-9);
        EXPECT_NEAR(r.totale, c.atteso.totale, 1e-9);
    }
}

TEST(CalcoliRighe, PrezzoIvatoNettato) {
    EXPECT_NEAR(CalcoloRighe::prezzoNetto(122, 22), 100, 1e-12);
    // Comparing with the raw quotient shows the net keeps full double precision rather than two
    // decimals.
    EXPECT_DOUBLE_EQ(CalcoloRighe::prezzoNetto(10, 22), 1000.0 / 122.0); // not rounded
    EXPECT_DOUBLE_EQ(CalcoloRighe::prezzoNetto(10, 0), 10);
}

// ---- document totals ----

struct CasoTotali {
    const char* nome;
    TotaliDocumento::Ingressi in;
    TotaliDocumento::Totali atteso;
};

TEST(CalcoliTotali, Casi) {
    using TotaliDocumento::Ingressi;
    Ingressi base;
    base.righeDati = 1;
    base.sommaImponibile = 100;
    base.sommaImposta = 22;
    base.sommaTotale = 122;
    base.sommaQta = 4;

    // Expected: taxable 100 + collection 2 + shipping 8 = 110; VAT 22 + 22 % of 10 = 24.20; total
    // 110 + 24.20 + stamp 2 = 136.20; to pay 136.20 − advance 36.20 = 100. The stamp adds to the
    // total only, and its VAT share is the 2.20 of ivaSpese.
    Ingressi completo = base;
    completo.speseIncasso = 2;
    completo.speseSpedizione = 8;
    completo.speseBolli = 2;
    completo.acconto = 36.20;
    completo.parametri.aliquotaSpese = 22;

    // The expected discount 25 is 10 % of the rows' taxable 200 plus the fixed 5; it comes off the
    // total 244 to give 219, while taxable and VAT stay 200 and 44.
    Ingressi sconto = base;
    sconto.sommaImponibile = 200;
    sconto.sommaImposta = 44;
    sconto.sommaTotale = 244;
    sconto.percSconto = 10;
    sconto.importoSconto = 5;

    // With rate 0 the 10 of expenses reach taxable (110) and total (132) but add no VAT; with
    // stamp and advance unset, daPagare equals the total.
    Ingressi senzaAliquota = completo;
    senzaAliquota.parametri.aliquotaSpese = 0;
    senzaAliquota.speseBolli.reset();
    senzaAliquota.acconto.reset();

    Ingressi colli = base;
    // With this flag on, numColli is expected to equal sommaQta, 4.
    colli.parametri.colliAutomatico = true;

    // An offer: collection costs and stamp duty, no shipping costs or advance.
    Ingressi offerta = base;
    // Expected: taxable 150 + 10 = 160, VAT 33 + 2.20 = 35.20, discount 5 % of the rows' 150 plus
    // 3 = 10.50, so the total is 160 + 35.20 + 2 − 10.50 = 186.70; the percentage ignores the
    // expenses.
    offerta.sommaImponibile = 150;
    offerta.sommaImposta = 33;
    offerta.sommaTotale = 183;
    offerta.speseIncasso = 10;
    offerta.speseBolli = 2;
    offerta.percSconto = 5;
    offerta.importoSconto = 3;
    offerta.parametri.aliquotaSpese = 22;

    Ingressi vuoto = completo;
    // No data rows give senzaRighe true and every amount zero, although completo's expenses and
    // advance are still set.
    vuoto.righeDati = 0;

    const CasoTotali casi[] = {
        {"expenses, stamp duty and advance", completo, {false, 110, 24.20, 136.20, 100, 36.20, {}, 2.20, 0}},
        {"cash discount lowers only the total", sconto, {false, 200, 44, 219, 219, {}, {}, 0, 25}},
        {"no expense VAT code", senzaAliquota, {false, 110, 22, 132, 132, {}, {}, 0, 0}},
        {"automatic packages", colli, {false, 100, 22, 122, 122, {}, 4.0, 0, 0}},
        {"an offer's costs and cash discount",
         offerta,
         {false, 160, 35.20, 186.70, 186.70, {}, {}, 2.20, 10.50}},
        {"no data rows", vuoto, {true, 0, 0, 0, 0, {}, {}, 0, 0}},
    };
    for (const CasoTotali& c : casi) {
        SCOPED_TRACE(c.nome);
        const TotaliDocumento::Totali t = TotaliDocumento::calcola(c.in);
        EXPECT_EQ(t.senzaRighe, c.atteso.senzaRighe);
        EXPECT_NEAR(t.imponibile, c.atteso.imponibile, 1e-9);
        EXPECT_NEAR(t.imposta, c.atteso.imposta, 1e-9);
        EXPECT_NEAR(t.totale, c.atteso.totale, 1e-9);
        EXPECT_NEAR(t.daPagare, c.atteso.daPagare, 1e-9);
        // acconto and numColli are optionals compared exactly, so an expected {} requires the
        // result to be unset as well.
        EXPECT_EQ(t.acconto, c.atteso.acconto);
        EXPECT_EQ(t.numColli, c.atteso.numColli);
        EXPECT_NEAR(t.ivaSpese, c.atteso.ivaSpese, 1e-9);
        EXPECT_NEAR(t.sconto, c.atteso.sconto, 1e-9);
    }
}

TEST(CalcoliTotali, LetturaCaselle) {
    // The sign and space before the number are dropped and the comma is read as the decimal
    // separator; an empty box, or one holding only the sign, gives nullopt rather than zero.
    EXPECT_EQ(TotaliDocumento::leggiCasella(QStringLiteral("€ 36,20")), 36.2);
    EXPECT_EQ(TotaliDocumento::leggiCasella(QStringLiteral("% 10,00")), 10.0);
    EXPECT_EQ(TotaliDocumento::leggiCasella(QStringLiteral("-5")), -5.0);
    EXPECT_EQ(TotaliDocumento::leggiCasella(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(TotaliDocumento::leggiCasella(QStringLiteral("€ ")), std::nullopt);
    // Text that is not a number must throw ErroreApplicazione numbered 13; if the call returns,
    // ADD_FAILURE marks the test failed.
    try {
        TotaliDocumento::leggiCasella(QStringLiteral("dieci"));
        ADD_FAILURE() << "a text that is no number is refused";
    } catch (const ErroreApplicazione& e) {
        EXPECT_EQ(e.numero(), 13);
    }
}

// ---- what the rules read from the database ----

class CalcoliDatabase : public ProvaDatabase {
protected:
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    void iva(const QString& cod, double perc) {
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES (:c, :c, :p)",
            {{"c", cod}, {"p", perc}});
    }
    // A null QVariant is bound as NULL, which the cases use for an item with no VAT code, sales
    // unit or conversion factor.
    void articolo(const QString& cod, const QVariant& codIVA, const QVariant& unVend, const QVariant& fattore,
                  double prezzo) {
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "CodUnMisVend, "
            "FattoreConversione, PrezzoVendita, FuoriProduzione) VALUES (:c, 1, :d, :iva, 'PZ', :uv, :f, :p, "
            "0)",
            {{"c", cod},
             {"d", "Articolo " + cod},
             {"iva", codIVA},
             {"uv", unVend},
             {"f", fattore},
             {"p", prezzo}});
    }
    // conIVA 1 marks a list of VAT-inclusive prices; bloccato 1 marks a blocked list.
    void listino(const QString& cod, int conIVA, int bloccato = 0) {
        sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
            "VALUES (:c, :c, 1, :i, :b)",
            {{"c", cod}, {"i", conIVA}, {"b", bloccato}});
    }
    void prezzo(const QString& lis, const QString& art, double importo, double s1, double s2) {
        sql("INSERT INTO TAB_ListiniRows (TipoRiga, CodArt, Importo, PercSconto1, PercSconto2, CodListino) "
            "VALUES (1, :a, :i, :s1, :s2, :l)",
            {{"a", art}, {"i", importo}, {"s1", s1}, {"s2", s2}, {"l", lis}});
    }
    void cliente(int id, const QVariant& codIVA) {
        sql("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodIVADefault) VALUES (:id, :iva)",
            {{"id", id}, {"iva", codIVA}});
    }
};

TEST_P(CalcoliDatabase, PrezzoDaListino) {
    iva("22", 22);
    articolo("VITE", "22", QVariant(), QVariant(), 9);
    articolo("SENZAIVA", QVariant(), QVariant(), QVariant(), 9);
    // The apostrophe in this code checks that a code holding a quote is stored and matched as
    // typed.
    articolo("D'ANGOLO", "22", QVariant(), QVariant(), 9);
    listino("NETTO", 0);
    listino("IVATO", 1);
    listino("FERMO", 0, 1);
    prezzo("NETTO", "VITE", 12.5, 10, 5);
    prezzo("NETTO", "D'ANGOLO", 3, 2.5, 2.5);
    prezzo("IVATO", "VITE", 122, 0, 3.5);
    prezzo("IVATO", "SENZAIVA", 122, 0, 0);
    prezzo("IVATO", "D'ANGOLO", 10, 0, 0);
    prezzo("FERMO", "VITE", 50, 1, 1);

    struct Caso {
        const char* listino;
        const char* art;
        bool trovato;
        double prezzo, s1, s2;
    };
    // Prices of a VAT-inclusive list are netted at the item's rate: 122 at 22 % gives 100 and 10
    // gives 1000 / 122; an item with no VAT code keeps 122.
    const Caso casi[] = {
        {"NETTO", "VITE", true, 12.5, 10, 5},
        {"NETTO", "D'ANGOLO", true, 3, 2.5, 2.5}, // the second discount keeps its decimals
        {"netto", "vite", true, 12.5, 10, 5},     // codes in any case
        {"IVATO", "VITE", true, 100, 0, 3.5},
        {"IVATO", "D'ANGOLO", true, 1000.0 / 122.0, 0, 0},
        {"IVATO", "SENZAIVA", true, 122, 0, 0}, // no VAT code on the item: taken as it stands
        {"NETTO", "SENZAIVA", false, 0, 0, 0},  // not in the list
        {"FERMO", "VITE", false, 0, 0, 0},      // blocked list
        {"NESSUNO", "VITE", false, 0, 0, 0},    // no such list
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.listino) + "/" + c.art);
        const auto p = CalcoloRighe::prezzoListino(form, c.listino, c.art);
        // Every named list yields a value, found or not; a miss carries trovato false with zero
        // price and discounts.
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->trovato, c.trovato);
        EXPECT_NEAR(p->valoreUnitario, c.prezzo, 1e-9);
        EXPECT_NEAR(p->sconto1, c.s1, 1e-9);
        EXPECT_NEAR(p->sconto2, c.s2, 1e-9);
    }
    // Only an empty list code yields no value at all.
    EXPECT_FALSE(CalcoloRighe::prezzoListino(form, "", "VITE").has_value());
}

TEST_P(CalcoliDatabase, DefaultArticolo) {
    iva("22", 22);
    iva("4", 4);
    iva("N8", 0);
    // Without a sales unit the stored factor 3 is not used: the base unit PZ and factor 1 are
    // expected.
    articolo("BASE", "22", QVariant(), 3, 7.5);  // no sales unit: base unit and factor 1
    articolo("CARTONE", "22", "CT", 12, 30);     // sales unit and its factor
    articolo("SFUSO", "4", "KG", QVariant(), 2); // sales unit without a factor
    listino("IVATO", 1);
    prezzo("IVATO", "CARTONE", 61, 5, 0);
    cliente(5, "N8");
    cliente(6, QVariant());

    // No customer and no list: description, VAT code and price come from the item, quantity
    // defaults to 1 and both discounts stay unset.
    CalcoloRighe::DefaultArticolo a = CalcoloRighe::articolo(form, "BASE", QVariant(), "");
    EXPECT_TRUE(a.trovato);
    EXPECT_EQ(a.descrizione, "Articolo BASE");
    EXPECT_EQ(a.codIVA, "22");
    EXPECT_EQ(a.unMis, "PZ");
    EXPECT_EQ(a.fattoreConversione, 1.0);
    EXPECT_EQ(a.qta, 1.0);
    EXPECT_NEAR(a.valoreUnitario, 7.5, 1e-9);
    EXPECT_FALSE(a.sconto1.has_value());
    EXPECT_FALSE(a.sconto2.has_value());

    // Customer 6 has a NULL default VAT code, so the item's 22 is kept.
    a = CalcoloRighe::articolo(form, "CARTONE", "6", ""); // a customer without a default VAT code
    EXPECT_EQ(a.unMis, "CT");
    EXPECT_EQ(a.fattoreConversione, 12.0);
    EXPECT_EQ(a.codIVA, "22");
    EXPECT_NEAR(a.valoreUnitario, 30, 1e-9);

    a = CalcoloRighe::articolo(form, "SFUSO", "5", "");
    EXPECT_EQ(a.unMis, "KG");
    // A sales unit stored without a factor leaves the factor unset rather than 1.
    EXPECT_FALSE(a.fattoreConversione.has_value());
    EXPECT_EQ(a.codIVA, "N8"); // the customer's default wins

    // The list's price replaces the item's, netted at the item's own rate whatever the row's code.
    a = CalcoloRighe::articolo(form, "CARTONE", "5", "IVATO");
    EXPECT_EQ(a.codIVA, "N8");
    // 61 is netted at the item's 22 %: 61 / 1.22 = 50, even though the row takes N8 at 0 %.
    EXPECT_NEAR(a.valoreUnitario, 50, 1e-9);
    EXPECT_EQ(a.sconto1, 5.0);
    EXPECT_EQ(a.sconto2, 0.0);

    a = CalcoloRighe::articolo(form, "BASE", QVariant(), "IVATO"); // not in the list
    EXPECT_NEAR(a.valoreUnitario, 0, 1e-9);
    // A list lacking the item zeroes the price and sets discount 0, unlike the unset discounts
    // when no list is named.
    EXPECT_EQ(a.sconto1, 0.0);

    EXPECT_FALSE(CalcoloRighe::articolo(form, "NESSUNO", "5", "IVATO").trovato);
}

TEST_P(CalcoliDatabase, ParametriAzienda) {
    // With the parameters the test database starts with, every row option is off and the expense
    // rate is 0.
    const ParametriRighe spenti = CalcoloRighe::leggiParametri(form);
    EXPECT_FALSE(spenti.controlliFattoConv || spenti.prezziIvati || spenti.decimali4ValUnit);
    TotaliDocumento::ParametriTotali t = TotaliDocumento::leggiParametri(form, FamigliaDocumento::Vendite, 7);
    EXPECT_EQ(t.aliquotaSpese, 0.0); // no expense VAT code
    EXPECT_FALSE(t.colliAutomatico);

    iva("22", 22);
    // After this update the test expects prezziIvati true alongside GestisceGerarchiaArticoli = 1,
    // decimali4ValUnit from Decimali4ValUnit and controlliFattoConv from ControlliFattoConv;
    // CodIVABolli '22' gives the expense rate 22.
    sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22', NrColliAutomatico = 1, "
        "GestisceGerarchiaArticoli = 1, "
        "ControlliFattoConv = 0, Decimali4ValUnit = 1");
    const ParametriRighe p = CalcoloRighe::leggiParametri(form);
    EXPECT_TRUE(p.prezziIvati);
    EXPECT_TRUE(p.decimali4ValUnit);
    EXPECT_FALSE(p.controlliFattoConv);
    t = TotaliDocumento::leggiParametri(form, FamigliaDocumento::Vendite, 7);
    EXPECT_EQ(t.aliquotaSpese, 22.0);
    EXPECT_TRUE(t.colliAutomatico);
    // A saved document's costs keep the rate its footer stored, of its own family; a footer saved
    // before it kept one follows the parameter.
    sql("INSERT INTO VEN_Footer (IDDoc, CodIVASpese, PercIVASpese) VALUES (7, '10', 10)");
    sql("INSERT INTO VEN_Footer (IDDoc, SpeseIncasso) VALUES (8, 5)");
    sql("INSERT INTO ACQ_Footer (IDDoc, CodIVASpese, PercIVASpese) VALUES (8, '', 0)");
    // Sales 7 stored rate 10; sales 8 has a footer without a rate, so the parameter's 22 applies;
    // purchases 8 stored an empty code and 0, which stays 0; purchases 7 has no purchase footer,
    // so the sales footer of document 7 is not read for it.
    EXPECT_EQ(TotaliDocumento::leggiParametri(form, FamigliaDocumento::Vendite, 7).aliquotaSpese, 10.0);
    EXPECT_EQ(TotaliDocumento::leggiParametri(form, FamigliaDocumento::Vendite, 8).aliquotaSpese, 22.0);
    EXPECT_EQ(TotaliDocumento::leggiParametri(form, FamigliaDocumento::Acquisti, 8).aliquotaSpese, 0.0);
    EXPECT_EQ(TotaliDocumento::leggiParametri(form, FamigliaDocumento::Acquisti, 7).aliquotaSpese, 22.0);
    EXPECT_EQ(CalcoloRighe::aliquotaIVA(form, "22"), 22.0);
    // An unknown or empty VAT code reads as rate 0 instead of failing.
    EXPECT_EQ(CalcoloRighe::aliquotaIVA(form, "XX"), 0.0);
    EXPECT_EQ(CalcoloRighe::aliquotaIVA(form, ""), 0.0);

    // Without a parameters row the readers fall back to flags off and rate 0.
    sql("DELETE FROM TAB_ParametriAzienda");
    EXPECT_FALSE(CalcoloRighe::leggiParametri(form).prezziIvati);
    EXPECT_EQ(TotaliDocumento::leggiParametri(form, FamigliaDocumento::Vendite, 8).aliquotaSpese, 0.0);
}

MOTORI_PROVA(CalcoliDatabase);

// ---- the long-description editor ----

class CalcoliDescrizioneSpec : public ProvaFinestre {
protected:
    void SetUp() override {
        ProvaFinestre::SetUp();
        // Row 3 of the same document shows that a save touches only the row it was opened for.
        nota(7, 2, "vecchio");
        nota(7, 3, "altra riga");
    }
    void TearDown() override {
        // Cleared so a later test does not run a lambda whose captured locals no longer exist.
        DescrizioneSpec::impostaAzioneModale({});
        ProvaFinestre::TearDown();
    }
    void nota(int doc, int riga, const QString& testo) {
        form.EseguiQuery("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (:d, :r, 1, :t)",
                         {{"d", doc}, {"r", riga}, {"t", testo}});
    }
    QString testo(int doc, int riga) {
        return valore("SELECT NoteArticoli FROM Note WHERE IDDoc = :d AND IDRiga = :r AND TipoTab = 1",
                      {{"d", doc}, {"r", riga}});
    }
    // Opens the editor, replaces its text with what the user types and presses "OK" (or not).
    bool scriviEConferma(const QVariant& id, const QString& riga, const QString& nuovo,
                         bool conferma = true) {
        // Set from inside the action, by reference, and read after apri returns.
        bool chiusa = false;
        DescrizioneSpec::impostaAzioneModale([&](DescrizioneSpec& f) {
            EXPECT_EQ(f.windowTitle(), "Descrizione Specifica Articolo");
            auto* text1 = f.findChild<QPlainTextEdit*>("Text1");
            auto* ok = f.findChild<QPushButton*>("Command1");
            EXPECT_EQ(text1->toPlainText(), "vecchio");
            // Selecting all and deleting first leaves exactly the typed text in the box.
            text1->selectAll();
            QTest::keyClick(text1, Qt::Key_Delete);
            QTest::keyClicks(text1, nuovo);
            if (conferma)
                QTest::mouseClick(ok, Qt::LeftButton);
            // The dialog counts as closed when it is no longer visible after the optional OK
            // click.
            chiusa = !f.isVisible();
        });
        DescrizioneSpec::apri(id, riga, 1, QStringLiteral("vecchio"));
        return chiusa;
    }
};

TEST_P(CalcoliDescrizioneSpec, OkSalvaIlTesto) {
    // Both the quoted key and a text with apostrophes must reach the row unchanged.
    EXPECT_TRUE(scriviEConferma(QStringLiteral("'7'"), "2", QStringLiteral("Vite d'acciaio, l'ultima")));
    EXPECT_EQ(testo(7, 2), "Vite d'acciaio, l'ultima");
    EXPECT_EQ(testo(7, 3), "altra riga");

    // The bare key names the same row; an emptied box stores an empty text.
    EXPECT_TRUE(scriviEConferma(7, "2", QString()));
    EXPECT_EQ(conta("SELECT IDDoc FROM Note WHERE IDDoc = 7 AND IDRiga = 2 AND NoteArticoli = ''"), 1);
}

TEST_P(CalcoliDescrizioneSpec, SenzaOkOSenzaNotaNulla) {
    // Without OK the dialog stays visible and the note keeps its old text.
    EXPECT_FALSE(scriviEConferma(QStringLiteral("'7'"), "2", QStringLiteral("non salvato"), false));
    EXPECT_EQ(testo(7, 2), "vecchio");

    // No Note entry for the row: nothing is added and the window closes all the same.
    EXPECT_TRUE(scriviEConferma(QStringLiteral("'8'"), "1", QStringLiteral("nuovo")));
    // Still two Note rows: no row is created for document 8.
    EXPECT_EQ(conta("SELECT IDDoc FROM Note"), 2);
}

TEST_P(CalcoliDescrizioneSpec, ErroreLasciaLaFinestraAperta) {
    // With the table gone the save fails, to check how the dialog reports the error.
    form.EseguiQuery("DROP TABLE Note");
    // Answers the one expected message with 1 and records the request so its title and text can be
    // checked.
    RisposteProva risposte({1});
    EXPECT_FALSE(scriviEConferma(QStringLiteral("'7'"), "2", QStringLiteral("testo")));
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].titolo, "DescrizioneSpec");
    // The message names Command1_Click, the OK button's handler, and the dialog stays open.
    EXPECT_TRUE(risposte.richieste[0].testo.contains("Command1_Click"));
}

MOTORI_PROVA(CalcoliDescrizioneSpec);

} // namespace
