#include "AggiungiScadenza.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "ProvaFinestre.h"
#include "RegoleScadenzario.h"
#include "Scadenzario.h"
#include "Sql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDateEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

using Tipo = Messaggi::Tipo;

// Customer 12 with an invoice (key 1) of two instalments of 100.00, due 31/01 and 28/02;
// supplier 20 with a received invoice (key 1 too: purchase keys overlap sales keys).
class Scadenzari : public ProvaFinestre {
protected:
    void SetUp() override {
        ProvaFinestre::SetUp();
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) VALUES "
            "(12, 'Rossi Srl', 1, 0)");
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore, FineValidita) VALUES "
            "(20, 'Verdi Spa', 1, 0)");
        rata(1, 1, 12, 1, 1, "2026-01-31", 100);
        rata(2, 1, 12, 1, 2, "2026-02-28", 100);
        rata(3, 2, 20, 1, 1, "2026-03-31", 300);
    }
    void TearDown() override {
        AggiungiScadenza::impostaAzioneModale({});
        ProvaFinestre::TearDown();
    }
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // One generated instalment: due in ImportoDare on side 1, in ImportoAvere on side 2.
    void rata(int id, int tipo, int parte, int doc, int nr, const char* scadenza, double dovuto) {
        sql(QStringLiteral("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NumeroDocumento, "
                           "DataDoc, NrRata, DataScadenza, IDTipologiaPagamento, %1) VALUES (:id, :t, :p, :d, "
                           "'000001', :dd, :nr, :s, 4, :v)")
                .arg(tipo == 1 ? "ImportoDare" : "ImportoAvere"),
            {{"id", id},
             {"t", tipo},
             {"p", parte},
             {"d", doc},
             {"dd", QDate(2026, 1, 2)},
             {"nr", nr},
             {"s", QDate::fromString(QString::fromLatin1(scadenza), Qt::ISODate)},
             {"v", dovuto}});
    }
    int quante(const QString& s, const Parametri& p = {}) { return int(importo(s, p)); }
    double importo(const QString& s, const Parametri& p = {}) {
        QSqlQuery q = Sql::esegui(Connessioni::apri(form.parametri()), s, p);
        return q.next() ? q.value(0).toDouble() : -1;
    }
    // The window as the openers show it: the key bare or quoted.
    static void apri(Scadenzario& f, const QVariant& id) {
        f.ID = id;
        objForm().RSxModifica(&f, "SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID",
                              {{"ID", RegoleScadenzario::chiaveAnagrafica(id)}});
    }
    static void automatico(Scadenzario& f, const QString& importo) {
        scrivi(f, "Text5", importo);
        f.Command2->click();
    }
    static QString saldato(Scadenzario& f, int riga) { return cella(f.Fg1, riga, "ImportoAvere"); }
};

TEST_P(Scadenzari, IncassoAutomaticoPoiRigaConTettoEDomandaOltreIlSaldo) {
    Scadenzario f(objForm(), Scadenzario::profiloAttivo());
    apri(f, "'12'");
    ASSERT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), "Scadenzario Clienti");
    EXPECT_EQ(f.Text1->text(), "Rossi Srl");
    EXPECT_EQ(f.Fg1->Rows(), 3);
    EXPECT_EQ(f.Text2->text(), "€ 200,00");
    EXPECT_EQ(f.Text3->text(), "€ 00,00");
    EXPECT_EQ(f.Text4->text(), "€ 200,00");
    EXPECT_TRUE(f.Fg1->ColHidden(f.Fg1->ColIndex("IDScadenza")));
    EXPECT_FALSE(f.Text5->isEnabled());
    EXPECT_TRUE(f.ActiveBar21->Tools(6).isEnabled());

    premi(f, 1);
    EXPECT_FALSE(f.Check1->isEnabled());
    EXPECT_FALSE(f.Command1->isEnabled());
    automatico(f, "150");
    EXPECT_EQ(f.Text5->text(), "€ 150,00");
    EXPECT_EQ(saldato(f, 1), "100");
    EXPECT_EQ(saldato(f, 2), "50");
    EXPECT_EQ(f.Text4->text(), "€ 50,00");
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(f.Text5->text(), "");
    EXPECT_EQ(aggiornamentiLista, 1);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDScadenza = 1"), 100);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDScadenza = 2"), 50);
    ASSERT_EQ(f.Fg1->Rows(), 2) << "only the open instalment is left";
    EXPECT_EQ(cella(f.Fg1, 1, "IDScadenza"), "2");

    // 150 typed on the open row is capped at its due amount; "Annulla" puts the stored 50 back.
    premi(f, 1);
    {
        RisposteProva r;
        scriviCella(f.Fg1, 1, "ImportoAvere", "150");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Valore inserito non valido:");
        EXPECT_EQ(r.richieste[0].titolo, "Scadenzario Clienti");
    }
    EXPECT_EQ(saldato(f, 1), "100");
    // A generated row's due amount cannot be edited.
    f.Fg1->setRow(1);
    f.Fg1->setCol(f.Fg1->ColIndex("ImportoDare"));
    QTest::keyClick(f.Fg1, '9');
    EXPECT_EQ(editorAperto(f.Fg1), nullptr);
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    EXPECT_EQ(saldato(f, 1), "50");

    // 60 over a balance of 50: the question, then OK closes the row.
    premi(f, 1);
    {
        RisposteProva r({Messaggi::OK});
        automatico(f, "60");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "L'importo inserito supera il valore complessivo delle rate da chiudere.\r\n"
                                         "Proseguire chiudendo tutte le rate?");
    }
    premi(f, 3);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDScadenza = 2"), 100);
    EXPECT_EQ(f.Fg1->Rows(), 1);
    EXPECT_EQ(f.Text4->text(), "€ 00,00");
    f.Check1->click();
    EXPECT_EQ(f.Fg1->Rows(), 3) << "settled instalments shown on request";
}

TEST_P(Scadenzari, CentesimiENotaDiCredito) {
    sql("DELETE FROM Scadenze");
    rata(1, 1, 12, 1, 1, "2026-01-31", 0.30);
    rata(2, 1, 12, 2, 1, "2026-02-15", -50);
    Scadenzario f(objForm(), Scadenzario::profiloAttivo());
    apri(f, 12);
    for (const char* parte : {"0,10", "0,20"}) {
        premi(f, 1);
        RisposteProva r({Messaggi::OK}); // the credit note brings the balance below the amount
        automatico(f, parte);
        premi(f, 3);
        EXPECT_FALSE(f.inModifica());
    }
    EXPECT_EQ(quante("SELECT COUNT(*) FROM Scadenze WHERE ImportoDare <> ImportoAvere AND IDScadenza = 1"), 0)
        << "settled exactly";
    ASSERT_EQ(f.Fg1->Rows(), 2);

    premi(f, 1);
    scriviCella(f.Fg1, 1, "ImportoAvere", "20");
    EXPECT_EQ(saldato(f, 1), "-20");
    {
        RisposteProva r;
        scriviCella(f.Fg1, 1, "ImportoAvere", "-60");
        EXPECT_EQ(r.richieste.size(), 1);
    }
    EXPECT_EQ(saldato(f, 1), "-50");
    scriviCella(f.Fg1, 1, "ImportoAvere", "20");
    premi(f, 3);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDScadenza = 2"), -20);
}

TEST_P(Scadenzari, ScadenzaManualeDelFornitore) {
    Scadenzario f(objForm(), Scadenzario::profiloPassivo());
    apri(f, "'20'");
    EXPECT_EQ(f.windowTitle(), "Scadenzario Fornitori");
    EXPECT_EQ(f.Text4->text(), "€ 300,00");

    RisposteProva r;
    AggiungiScadenza::impostaAzioneModale([&](AggiungiScadenza& w) {
        EXPECT_EQ(w.TipoScadenzario, "Passivo");
        EXPECT_EQ(w.Combo1->currentText(), "Contanti");
        w.Command1->click();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione,
                  "Non è possibile inserire la nuova scadenza a causa dei seguenti motivi:");
        EXPECT_EQ(r.richieste[0].testo, "Necessario il Numero documento\r\nNecessario il Numero rata\r\n"
                                        "Necessario un valore diverso da 0 in Importo Avere\r\n");
        EXPECT_TRUE(w.isVisible());
        scrivi(w, "Text5", "F-77");
        scrivi(w, "Text4", "x");
        EXPECT_EQ(w.Text4->text(), "");
        scrivi(w, "Text4", "1");
        w.Cal1->setDate(QDate(2026, 6, 30));
        w.Cal2->setDate(QDate(2026, 5, 31));
        scrivi(w, "Text2", "250");
        EXPECT_EQ(w.Text2->text(), "€ 250,00");
        w.Command1->click();
        EXPECT_FALSE(w.isVisible());
    });
    f.ActiveBar22->Tools(0).trigger();
    ASSERT_EQ(r.richieste.size(), 2);
    EXPECT_EQ(r.richieste[1].testo, "La scadenza manuale è stata inserita correttamente");
    EXPECT_EQ(r.richieste[1].titolo, "Aggiungi scadenza");

    const QString manuale = "SELECT COUNT(*) FROM Scadenze WHERE IDScadenza > 3 AND TipoAnagrafica = 2 AND "
                            "IDAnagrafica = 20 AND IDDoc IS NULL AND ImportoAvere = 250 AND ImportoDare = 0 AND "
                            "TipoRata = 3 AND NrRata = 1 AND NumeroDocumento = 'F-77' AND "
                            "IDTipologiaPagamento = 1";
    EXPECT_EQ(quante(manuale), 1);
    ASSERT_EQ(f.Fg1->Rows(), 3);
    const int riga = cella(f.Fg1, 1, "TipoRata") == "3" ? 1 : 2;
    EXPECT_EQ(f.Fg1->CellBackColor(riga, f.Fg1->ColIndex("Scadenza")), QColor(192, 255, 255));
    EXPECT_NE(f.Fg1->CellBackColor(3 - riga, f.Fg1->ColIndex("Scadenza")), QColor(192, 255, 255));
    EXPECT_EQ(f.Text4->text(), "€ 550,00");

    // "Elimina" on the generated row refuses; on the manual row it deletes at once.
    f.Fg1->setRow(3 - riga);
    f.ActiveBar22->Tools(1).trigger();
    ASSERT_EQ(r.richieste.size(), 3);
    EXPECT_EQ(r.richieste[2].intestazione, "Non è possibile eliminare la scadenza:");
    EXPECT_EQ(quante("SELECT COUNT(*) FROM Scadenze WHERE TipoAnagrafica = 2"), 2);
    f.Fg1->setRow(riga);
    f.ActiveBar22->Tools(1).trigger();
    EXPECT_EQ(r.richieste.size(), 3);
    EXPECT_EQ(quante("SELECT COUNT(*) FROM Scadenze WHERE TipoAnagrafica = 2"), 1);
    EXPECT_EQ(f.Fg1->Rows(), 2);
}

TEST_P(Scadenzari, IncassoDiUnAltraPostazioneRifiutaIlSalvataggio) {
    Scadenzario f(objForm(), Scadenzario::profiloAttivo());
    apri(f, 12);
    premi(f, 1);
    automatico(f, "30");
    EXPECT_EQ(saldato(f, 1), "30");

    // Meanwhile a second workstation records a collection on the same instalment.
    QN7Form altra;
    altra.impostaParametri(db->altraPostazione("P2"));
    altra.EseguiQuery("UPDATE Scadenze SET ImportoAvere = 40 WHERE IDScadenza = 1");

    RisposteProva r;
    premi(f, 3);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, Scadenzario::messaggioConcorrenza());
    EXPECT_TRUE(f.inModifica()) << "the window keeps edit mode";
    EXPECT_EQ(saldato(f, 1), "30") << "and what was typed";
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDScadenza = 1"), 40);
    EXPECT_EQ(aggiornamentiLista, 0);
}

MOTORI_PROVA(Scadenzari);

} // namespace
