#include "ProvaRegistrazioni.h"

#include "DDTEmessi/DDTEmessi.h"
#include "DDTEmessiAFornitore/DDTEmessiAFornitore.h"
#include "Errori.h"
#include "FattureAccompagnatorie/FattureAccompagnatorie.h"
#include "FattureEmesse/FattureEmesse.h"
#include "OrdiniDaCliente/OrdiniDaCliente.h"
#include "QuantitaEvase.h"
#include "SalvataggioDocumento.h"
#include "Transazione.h"

#include <QSet>


namespace {

class Salvataggio : public ProvaRegistrazioni {
protected:
    // An item row (3 x 24 in a unit of 12 base units), a service row and a text row, with
    // collection costs of 5 whose VAT at 22% is 1.10: taxable 177, VAT 38.94, total 215.94.
    DocumentoDaSalvare fatturaTipo(int id) {
        riserva(id);
        riga(id, {.nr = 1,
                  .art = "ART1",
                  .qta = 3,
                  .prezzo = 24,
                  .imponibile = 72,
                  .imposta = 15.84,
                  .fattore = 12});
        riga(id,
             {.nr = 2, .tipo = 2, .art = "SERV", .qta = 1, .prezzo = 100, .imponibile = 100, .imposta = 22});
        riga(id, {.nr = 3, .tipo = 3, .qta = 0, .iva = ""});
        DocumentoDaSalvare d = fattura(id, 177, 38.94);
        d.piede.speseIncasso = 5;
        return d;
    }
};

TEST_P(Salvataggio, PrimoSalvataggioNumeraERegistraTutto) {
    sql("INSERT INTO TAB_BancheClienti (IDBanca, IDAnagrafica, BancaDefault) VALUES (9, 7, 1)");
    sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, IDDoc) VALUES (5, 'CAR', 99)"); // another movement
    const DocumentoDaSalvare d = fatturaTipo(1);

    EXPECT_EQ(SalvataggioDocumento::salva(form, d, regoleFattura()), "000042");
    EXPECT_EQ(contatore(), 42);

    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = 1").toString(), "000042");
    EXPECT_EQ(conta("SELECT TipoDocumento FROM VEN_Head WHERE IDDoc = 1"), 4);
    EXPECT_DOUBLE_EQ(importo("SELECT TotImponibile FROM VEN_Head WHERE IDDoc = 1"), 177);
    EXPECT_DOUBLE_EQ(importo("SELECT TotImposta FROM VEN_Head WHERE IDDoc = 1"), 38.94);
    EXPECT_DOUBLE_EQ(importo("SELECT TotDocumento FROM VEN_Head WHERE IDDoc = 1"), 215.94);
    EXPECT_EQ(conta("SELECT IDBancaDitta FROM VEN_Head WHERE IDDoc = 1"), 3);
    EXPECT_EQ(conta("SELECT IDBanca FROM VEN_Head WHERE IDDoc = 1"), 9);

    // One footer row, one VAT slot (the text row has no code).
    EXPECT_EQ(conta("SELECT COUNT(*) FROM VEN_Footer WHERE IDDoc = 1"), 1);
    EXPECT_EQ(valore("SELECT CodIVA1 FROM VEN_Footer WHERE IDDoc = 1").toString(), "22");
    EXPECT_DOUBLE_EQ(importo("SELECT Imponibile1 FROM VEN_Footer WHERE IDDoc = 1"), 172);
    EXPECT_DOUBLE_EQ(importo("SELECT Aliquota1 FROM VEN_Footer WHERE IDDoc = 1"), 37.84);
    EXPECT_TRUE(valore("SELECT CodIVA2 FROM VEN_Footer WHERE IDDoc = 1").isNull());
    EXPECT_DOUBLE_EQ(importo("SELECT SpeseIncasso FROM VEN_Footer WHERE IDDoc = 1"), 5);

    // One "VEND" movement with the item row in base units; the service row does not move stock.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MAG_Head WHERE IDDoc = 1"), 1);
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = 1 AND CodCausale = 'VEND'"), 6);
    EXPECT_EQ(valore("SELECT NumDoc FROM MAG_Head WHERE IDMovMag = 6").toString(), "000042");
    EXPECT_EQ(giorno("SELECT DataDoc FROM MAG_Head WHERE IDMovMag = 6"), QDate(2026, 3, 15));
    EXPECT_EQ(giorno("SELECT UltimaModifica FROM MAG_Head WHERE IDMovMag = 6"), QDate::currentDate());
    EXPECT_DOUBLE_EQ(importo("SELECT Totale FROM MAG_Head WHERE IDMovMag = 6"), 215.94);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MAG_Rows WHERE IDMovMag = 6"), 1);
    EXPECT_DOUBLE_EQ(importo("SELECT Qta FROM MAG_Rows WHERE IDMovMag = 6 AND IDRiga = 1"), 36);
    EXPECT_DOUBLE_EQ(importo("SELECT ValUnit FROM MAG_Rows WHERE IDMovMag = 6 AND IDRiga = 1"), 2);
    EXPECT_EQ(conta("SELECT LinkDocRow FROM MAG_Rows WHERE IDMovMag = 6"), 1);

    // One "FE" entry with one line debiting the customers' account with the shown total.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PrimaNota_Head"), 1);
    EXPECT_EQ(valore("SELECT CodCausale FROM PrimaNota_Head WHERE IDDoc = 1").toString(), "FE");
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM PrimaNota_Head WHERE IDDoc = 1").toString(), "000042");
    EXPECT_EQ(valore("SELECT Protocollo FROM PrimaNota_Head WHERE IDDoc = 1").toString(), "0");
    EXPECT_EQ(conta("SELECT TipoCliFor FROM PrimaNota_Head WHERE IDDoc = 1"), 1);
    EXPECT_TRUE(valore("SELECT DataRegistrazione FROM PrimaNota_Head WHERE IDDoc = 1").isNull());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PrimaNota_Cont"), 1);
    EXPECT_EQ(valore("SELECT CodConto FROM PrimaNota_Cont").toString(), "1.001");
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoDare FROM PrimaNota_Cont"), 215.94);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM PrimaNota_Cont"), 0);
    EXPECT_EQ(valore("SELECT Descrizione FROM PrimaNota_Cont").toString(), "Rossi & C. l'ingrosso");
    EXPECT_EQ(conta("SELECT IDCliFor FROM PrimaNota_Cont"), Cliente);

    // One instalment due 30 days after the document date, nothing collected.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Scadenze"), 1);
    EXPECT_EQ(giorno("SELECT DataScadenza FROM Scadenze WHERE IDDoc = 1"), QDate(2026, 4, 14));
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoDare FROM Scadenze WHERE IDDoc = 1"), 215.94);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDDoc = 1"), 0);
    EXPECT_EQ(conta("SELECT IDTipologiaPagamento FROM Scadenze WHERE IDDoc = 1"), 3);
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM Scadenze WHERE IDDoc = 1").toString(), "000042");
    EXPECT_EQ(conta("SELECT TipoAnagrafica FROM Scadenze WHERE IDDoc = 1"), 1);
}

TEST_P(Salvataggio, SecondoSalvataggioTieneNumeroEChiavi) {
    DocumentoDaSalvare d = fatturaTipo(1);
    const QString numero = SalvataggioDocumento::salva(form, d, regoleFattura());
    const int mov = conta("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = 1");
    const int voce = conta("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDDoc = 1");
    const int rata = conta("SELECT IDScadenza FROM Scadenze WHERE IDDoc = 1");

    // The edit drops the service row and raises the item's quantity; the number stays in its box.
    sql("DELETE FROM VEN_Rows WHERE IDDoc = 1 AND IDRiga = 2");
    sql("UPDATE VEN_Rows SET Qta = 5, Imponibile = 120, Imposta = 26.4 WHERE IDDoc = 1 AND IDRiga = 1");
    d = fattura(1, 120, 26.4);
    d.testa.numeroDocumento = numero;
    EXPECT_EQ(SalvataggioDocumento::salva(form, d, regoleFattura()), "000042");

    EXPECT_EQ(contatore(), 42);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MAG_Head"), 1);
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = 1"), mov);
    EXPECT_DOUBLE_EQ(importo("SELECT Qta FROM MAG_Rows WHERE IDMovMag = :m", {{"m", mov}}), 60);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MAG_Rows"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PrimaNota_Head"), 1);
    EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDDoc = 1"), voce);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PrimaNota_Cont"), 1);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoDare FROM PrimaNota_Cont WHERE IDPrimaNota = :v", {{"v", voce}}),
                     146.4);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Scadenze"), 1);
    EXPECT_EQ(conta("SELECT IDScadenza FROM Scadenze WHERE IDDoc = 1"), rata);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoDare FROM Scadenze"), 146.4);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM VEN_Footer"), 1);
    EXPECT_DOUBLE_EQ(importo("SELECT Imponibile1 FROM VEN_Footer"), 120);
    EXPECT_DOUBLE_EQ(importo("SELECT TotDocumento FROM VEN_Head WHERE IDDoc = 1"), 146.4);
}

TEST_P(Salvataggio, TotaliDiTestaEPiede) {
    // Seven VAT codes: the head's VAT covers them all, each code's VAT to the cent half-up (code
    // 01 adds up to 0.125: 0.13), the footer keeps the first five with their exact sums.
    riserva(1);
    riga(1, {.nr = 1, .tipo = 2, .art = "SERV", .iva = "01", .imponibile = 1, .imposta = 0.0625});
    riga(1, {.nr = 2, .tipo = 2, .art = "SERV", .iva = "01", .imponibile = 1, .imposta = 0.0625});
    for (int i = 2; i <= 7; ++i)
        riga(1, {.nr = i + 1,
                 .tipo = 2,
                 .art = "SERV",
                 .iva = QStringLiteral("0%1").arg(i),
                 .imponibile = 10,
                 .imposta = 1});
    riga(1, {.nr = 9, .tipo = 3, .qta = 0, .iva = ""});
    DocumentoDaSalvare d = fattura(1, 62, 6.13);
    // Cash discount 10 and stamp duty 2 show in the window's total and amount to pay only.
    d.piede.importoSconto = 10;
    d.piede.speseBolli = 2;
    d.testa.totDocumentoMostrato = 62 + 6.13 - 10 + 2;
    d.testa.acconto = 20;
    d.testa.totDaPagare = d.testa.totDocumentoMostrato - 20;
    d.piede.perc2 = 10;
    d.piede.oraTrasporto = "10:30";
    SalvataggioDocumento::salva(form, d, regoleFattura());

    EXPECT_DOUBLE_EQ(importo("SELECT TotImposta FROM VEN_Head WHERE IDDoc = 1"), 6.13);
    EXPECT_DOUBLE_EQ(importo("SELECT TotDocumento FROM VEN_Head WHERE IDDoc = 1"), 68.13);
    EXPECT_DOUBLE_EQ(importo("SELECT TotDaPagare FROM VEN_Head WHERE IDDoc = 1"), 40.13);
    EXPECT_DOUBLE_EQ(importo("SELECT Acconto FROM VEN_Head WHERE IDDoc = 1"), 20);
    EXPECT_EQ(valore("SELECT CodIVA1 FROM VEN_Footer").toString(), "01");
    EXPECT_DOUBLE_EQ(importo("SELECT Aliquota1 FROM VEN_Footer"), 0.125);
    EXPECT_DOUBLE_EQ(importo("SELECT Imponibile1 FROM VEN_Footer"), 2);
    EXPECT_EQ(valore("SELECT CodIVA5 FROM VEN_Footer").toString(), "05");
    EXPECT_DOUBLE_EQ(importo("SELECT Aliquota5 FROM VEN_Footer"), 1);
    // Empty boxes: weights 0, no agent, no address, no first commission; the second on the taxable.
    EXPECT_DOUBLE_EQ(importo("SELECT TotPesoLordo FROM VEN_Footer"), 0);
    EXPECT_TRUE(valore("SELECT IDagente FROM VEN_Footer").isNull());
    EXPECT_TRUE(valore("SELECT IDIndirizzoMerce FROM VEN_Footer").isNull());
    EXPECT_TRUE(valore("SELECT Perc1 FROM VEN_Footer").isNull());
    EXPECT_TRUE(valore("SELECT ImpPerc1 FROM VEN_Footer").isNull());
    EXPECT_DOUBLE_EQ(importo("SELECT ImpPerc2 FROM VEN_Footer"), 6.2);
    EXPECT_EQ(valore("SELECT OraTrasporto FROM VEN_Footer").toString(), "10:30");
    // The journal carries the shown total, the instalment the amount to pay.
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoDare FROM PrimaNota_Cont"), 60.13);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoDare FROM Scadenze"), 40.13);
}

TEST_P(Salvataggio, IlPiedeVuotoSecondoLeRegoleDelTipo) {
    // Every footer box left empty (dispatch fields filled only where noted): what each kind
    // stores. The invoices and the order store amounts as 0, texts as "", keys and commissions
    // as NULL; the customer delivery note its expenses and packages as 0, the supplier's nothing
    // of them; neither delivery note writes the cash discount, and only the customer's the
    // dispatch fields.
    const QStringList colonne{"SpeseBolli", "SpeseIncasso", "ImportoSconto", "TotNumColli", "aspetto",
                              "Datatrasporto", "IDVettore1", "Perc1", "ImpPerc1", "IdVettore3",
                              "NomeCompilatore", "BancaliATerra", "SpeseSped"};
    const struct {
        const char* nome;
        RegoleRegistrazione regole;
        bool speseSped;
        QStringList attesi;
    } casi[] = {
        {"FattureEmesse", FattureEmesse::profilo().regole, true,
         {"0", "0", "0", "0", "", "-", "-", "-", "-", "-", "-", "-", "0"}},
        {"FattureAccompagnatorie", FattureAccompagnatorie::profilo().regole, true,
         {"0", "0", "0", "0", "", "-", "-", "-", "-", "-", "-", "-", "0"}},
        {"OrdiniDaCliente", OrdiniDaCliente::profilo().regole, false,
         {"0", "0", "0", "0", "", "-", "-", "-", "-", "-", "-", "-", "-"}},
        {"DDTEmessi", DDTEmessi::profilo().regole, false,
         {"0", "0", "-", "0", "", "-", "-", "-", "-", "21", "Mario", "-", "-"}},
        {"DDTEmessiAFornitore", DDTEmessiAFornitore::profilo().regole, false,
         {"-", "-", "-", "-", "", "-", "-", "-", "-", "-", "-", "-", "-"}},
    };
    int id = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        riserva(++id);
        DocumentoDaSalvare d = fattura(id, 0, 0);
        d.colonne.speseSped = c.speseSped;
        d.piede.idVettore3 = 21;
        d.piede.nomeCompilatore = "Mario";
        RegoleRegistrazione r = c.regole;
        r.causaleMagazzino.clear();
        r.causalePrimaNota.clear();
        r.tipoAnagraficaScadenze = 0;
        SalvataggioDocumento::salva(form, d, r);
        QStringList letti;
        for (const QString& col : colonne) {
            const QVariant v =
                valore(QString("SELECT %1 FROM VEN_Footer WHERE IDDoc = :id").arg(col), {{"id", id}});
            bool numerico = false;
            const double n = v.toString().toDouble(&numerico);
            letti << (v.isNull() ? QString("-") : numerico ? QString::number(n) : v.toString());
        }
        EXPECT_EQ(letti, c.attesi);
    }
}

TEST_P(Salvataggio, RigheCheMuovonoIlMagazzino) {
    documento(10, 2); // customer order
    documento(11, 3); // delivery note: its goods have left already
    riserva(1);
    riga(1, {.nr = 1, .art = "ART1", .qta = 2, .linkHead = 10, .linkRow = 1});
    riga(1, {.nr = 2, .art = "ART2", .qta = 4, .linkHead = 11, .linkRow = 1});
    riga(1, {.nr = 3, .art = "NOMOV", .qta = 1});
    riga(1, {.nr = 4, .art = "ALTRO", .qta = 1});           // not an item of the archive
    riga(1, {.nr = 5, .tipo = 4, .art = "ART1", .qta = 1}); // free goods
    riga(1, {.nr = 6, .art = "ART1", .qta = 0});
    riga(1, {.nr = 7, .art = "ART1", .qta = -1});
    riga(1, {.nr = 8, .art = "", .qta = 1});
    riga(1, {.nr = 9, .art = "ART2", .qta = 2, .fattore = 0}); // no factor: base unit
    SalvataggioDocumento::salva(form, fattura(1, 0, 0), regoleFattura());

    QList<int> righe;
    QSqlQuery q =
        Sql::esegui(Connessioni::apri(form.parametri()), "SELECT IDRiga FROM MAG_Rows ORDER BY IDRiga");
    while (q.next())
        righe << q.value(0).toInt();
    EXPECT_EQ(righe, (QList<int>{1, 9}));
    EXPECT_DOUBLE_EQ(importo("SELECT Qta FROM MAG_Rows WHERE IDRiga = 9"), 2);
}

TEST_P(Salvataggio, FatturaAccompagnatoriaSenzaUltimaModifica) {
    sql("INSERT INTO TAB_Numerazioni (Anno, \"22_FattureAccompagnatorie\") VALUES (2027, 7)");
    riserva(1);
    riga(1, {.nr = 1, .art = "ART1", .qta = 2, .imponibile = 10, .imposta = 2.2});
    RegoleRegistrazione r = regoleFattura();
    r.tipoDocumento = 22;
    r.serieNumerazione = "22_FattureAccompagnatorie";
    r.ultimaModificaMagazzino = false;
    r.causalePrimaNota = "FA";
    DocumentoDaSalvare d = fattura(1, 10, 2.2);
    d.testa.dataDocumento = QDate(2027, 2, 1);
    EXPECT_EQ(SalvataggioDocumento::salva(form, d, r), "000008");
    EXPECT_EQ(contatore(), 41);
    EXPECT_TRUE(valore("SELECT UltimaModifica FROM MAG_Head WHERE IDDoc = 1").isNull());
    EXPECT_EQ(valore("SELECT CodCausale FROM PrimaNota_Head WHERE IDDoc = 1").toString(), "FA");
    EXPECT_EQ(conta("SELECT TipoDocumento FROM VEN_Head WHERE IDDoc = 1"), 22);
}

// A failure in the journal step (a trigger refusing the line) stores nothing: not the rows the
// window wrote in its own transaction, not the number, not the earlier postings.
class Guasto {
public:
    Guasto(QN7Form& form, Motore m) : m_form(form), m_motore(m) {
        if (m == Motore::SQLite) {
            form.EseguiQuery(
                "CREATE TRIGGER guasto BEFORE INSERT ON PrimaNota_Cont BEGIN SELECT RAISE(ABORT, "
                "'giornale guasto'); END");
        } else {
            form.EseguiQuery("CREATE OR REPLACE FUNCTION guasto() RETURNS trigger LANGUAGE plpgsql AS "
                             "$$ BEGIN RAISE EXCEPTION 'giornale guasto'; END $$");
            form.EseguiQuery("CREATE TRIGGER guasto BEFORE INSERT ON PrimaNota_Cont FOR EACH ROW EXECUTE "
                             "FUNCTION guasto()");
        }
    }
    ~Guasto() {
        m_form.EseguiQuery(m_motore == Motore::SQLite ? "DROP TRIGGER guasto"
                                                      : "DROP TRIGGER guasto ON PrimaNota_Cont");
    }

private:
    QN7Form& m_form;
    Motore m_motore;
};

TEST_P(Salvataggio, GuastoNelGiornaleNonLasciaNulla) {
    DocumentoDaSalvare d = fatturaTipo(1);
    {
        const QStringList prima = istantanea();
        Guasto g(form, GetParam());
        {
            // As the window saves: its rows' batch and the save in one outer transaction.
            Transazione t(form.parametri());
            riga(1, {.nr = 4, .art = "ART2", .qta = 1, .imponibile = 1, .imposta = 0.22});
            EXPECT_THROW(SalvataggioDocumento::salva(form, d, regoleFattura()), ErroreDatabase);
            EXPECT_THROW(t.conferma(), ErroreApplicazione);
        }
        EXPECT_EQ(istantanea(), prima);
        EXPECT_EQ(contatore(), 41);
    }

    // A failed re-save leaves the first save's document and postings as they were.
    d.testa.numeroDocumento = SalvataggioDocumento::salva(form, d, regoleFattura());
    const QStringList salvata = istantanea();
    Guasto g(form, GetParam());
    sql("UPDATE VEN_Rows SET Qta = 9 WHERE IDDoc = 1 AND IDRiga = 1");
    const QStringList modificata = istantanea();
    d.testa.totDocumentoMostrato = 999;
    d.testa.totDaPagare = 999;
    EXPECT_THROW(SalvataggioDocumento::salva(form, d, regoleFattura()), ErroreDatabase);
    EXPECT_EQ(istantanea(), modificata);
    EXPECT_NE(modificata, salvata);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoDare FROM Scadenze"), 215.94);
    EXPECT_EQ(contatore(), 42);
}

TEST_P(Salvataggio, QuantitaEvaseAlSalvataggio) {
    documento(10, 2); // customer order
    riga(10, {.nr = 1, .art = "ART1", .qta = 10});
    riga(10, {.nr = 2, .art = "ART2", .qta = 10});
    riga(10, {.nr = 3, .art = "ART1", .qta = 10});
    riga(10, {.nr = 4, .tipo = 3, .art = "", .qta = 9, .iva = ""});
    documento(12, 1); // an offer imported in a later edit
    riga(12, {.nr = 1, .art = "ART2", .qta = 8});

    riserva(1);
    riga(1, {.nr = 1, .art = "ART1", .qta = 2, .linkHead = 10, .linkRow = 1});
    riga(1, {.nr = 2, .art = "ART2", .qta = 5, .linkHead = 10, .linkRow = 2});
    riga(1, {.nr = 3, .art = "ART1", .qta = 1.5, .linkHead = 10, .linkRow = 3});
    riga(1, {.nr = 4, .tipo = 3, .art = "", .qta = 9, .iva = "", .linkHead = 10, .linkRow = 4});
    riga(1, {.nr = 5, .art = "ART1", .qta = 1}); // typed
    DocumentoDaSalvare d = fattura(1, 0, 0);
    d.testa.numeroDocumento = SalvataggioDocumento::salva(form, d, regoleFattura());
    EXPECT_DOUBLE_EQ(qtaFatturata(10, 1), 2);
    EXPECT_DOUBLE_EQ(qtaFatturata(10, 2), 5);
    EXPECT_DOUBLE_EQ(qtaFatturata(10, 3), 1.5);
    EXPECT_DOUBLE_EQ(qtaFatturata(10, 4), 0); // text rows are never carried

    // Saving again carries nothing more, with or without the window's snapshot.
    SalvataggioDocumento::salva(form, d, regoleFattura());
    d.documentiGiaEvasi = QuantitaEvase::documentiEvasi(form, 1);
    SalvataggioDocumento::salva(form, d, regoleFattura());
    EXPECT_DOUBLE_EQ(qtaFatturata(10, 2), 5);

    // A later edit imports the offer: its row is carried on that save only.
    d.documentiGiaEvasi = QuantitaEvase::documentiEvasi(form, 1); // before the edit's rows are written
    riga(1, {.nr = 6, .art = "ART2", .qta = 3, .linkHead = 12, .linkRow = 1});
    SalvataggioDocumento::salva(form, d, regoleFattura());
    EXPECT_DOUBLE_EQ(qtaFatturata(12, 1), 3);
    EXPECT_DOUBLE_EQ(qtaFatturata(10, 1), 2);
}

// The item costs of a purchase save: every coded item takes the party as last supplier; the
// standard cost is the last qualifying row's taxable amount over its quantity, in real arithmetic
// (4 over 10 whole units gives 2.5), rows with no quantity or no amount leaving it alone.
TEST_P(Salvataggio, CostiDegliArticoli) {
    sql("UPDATE MAG_AnagArticoli SET CostoStandard = 7");
    riserva(1);
    riga(1, {.nr = 1, .art = "ART1", .qta = 4, .imponibile = 10});
    riga(1, {.nr = 2, .art = "ART1", .qta = 0, .imponibile = 5});
    riga(1, {.nr = 3, .tipo = 2, .art = "SERV", .qta = 2, .imponibile = 30});
    riga(1, {.nr = 4, .tipo = 2, .art = "SERV", .qta = 3, .imponibile = 12});
    riga(1, {.nr = 5, .art = "NOMOV", .qta = 2, .imponibile = 0});
    RegoleRegistrazione regole = regoleFattura();
    regole.costiArticoli = true;
    SalvataggioDocumento::salva(form, fattura(1, 57, 0), regole);
    for (auto [art, costo] : {std::pair{"ART1", 2.5}, std::pair{"SERV", 4.0}, std::pair{"NOMOV", 7.0}}) {
        const Parametri p{{"a", art}};
        EXPECT_DOUBLE_EQ(importo("SELECT CostoStandard FROM MAG_AnagArticoli WHERE CodArt = :a", p), costo) << art;
        EXPECT_EQ(conta("SELECT IDUltFornitore FROM MAG_AnagArticoli WHERE CodArt = :a", p), Cliente) << art;
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MAG_AnagArticoli WHERE IDUltFornitore IS NOT NULL"), 3)
        << "items not on the rows keep theirs";
}

// Two workstations saving new invoices at the same time get distinct numbers and keys.
TEST_P(Salvataggio, DuePostazioniInsieme) {
    constexpr int perPostazione = 8;
    for (int i = 1; i <= 2 * perPostazione; ++i) {
        riserva(i);
        riga(i, {.nr = 1, .art = "ART1", .qta = 1, .imponibile = 10, .imposta = 2.2});
    }
    QStringList numeri[2];
    ASSERT_TRUE(db->dalleDuePostazioni([&](QN7Form& f, int n) {
        for (int i = 0; i < perPostazione; ++i)
            numeri[n] << SalvataggioDocumento::salva(f, fattura(1 + n + 2 * i, 10, 2.2), regoleFattura());
    }));
    QSet<QString> tutti;
    for (const auto& l : numeri)
        for (const QString& n : l)
            tutti.insert(n);
    EXPECT_EQ(tutti.size(), 2 * perPostazione);
    EXPECT_EQ(contatore(), 41 + 2 * perPostazione);
    EXPECT_EQ(conta("SELECT COUNT(DISTINCT NumeroDocumento) FROM VEN_Head"), 2 * perPostazione);
    for (const char* t : {"MAG_Head", "PrimaNota_Head", "Scadenze"})
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(DISTINCT IDDoc) FROM %1").arg(QLatin1String(t))),
                  2 * perPostazione)
            << t;
    // Each posting carries its own document's number.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM MAG_Head m INNER JOIN VEN_Head h ON h.IDDoc = m.IDDoc WHERE "
                    "h.NumeroDocumento = m.NumDoc"),
              2 * perPostazione);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PrimaNota_Head p INNER JOIN VEN_Head h ON h.IDDoc = p.IDDoc WHERE "
                    "h.NumeroDocumento = p.NumeroDocumento"),
              2 * perPostazione);
}

// Named after the folder, so "ctest -R registrazioni" selects these tests.
INSTANTIATE_TEST_SUITE_P(registrazioni, Salvataggio, ::testing::ValuesIn(motoriProva()), nomeMotore);

} // namespace
