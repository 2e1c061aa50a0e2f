#pragma once

// The invoice window fixture: a customer with terms, price list and agent, a VAT code, and
// helpers to store invoices, open them and pick from look-ups.

#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "CasellaData.h"
#include "CodeLookupField.h"
#include "FattureEmesse/FattureEmesse.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "Principale.h"
#include "RegistroFinestre.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>


using C = CampoDocumento;

class Fatture : public ProvaFinestre {
protected:
    void SetUp() override {
        ProvaFinestre::SetUp();
        // A customer with a VAT number, default terms, price list and agent.
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, PartitaIva, Indirizzo, Cap, Citta, Provincia, "
            "Cliente, FineValidita) VALUES (1, 'Rossi Srl', '01234567890', 'Via Roma 1', '40100', 'Bologna', 'BO', 1, 0)");
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Agente) VALUES (2, 'AG01', 1)");
        sql("INSERT INTO TAB_AnagAgenti (IDAnagrafica, Descrizione, Perc1, Perc2) VALUES (2, 'Agente nord', 3, 1.5)");
        sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
            "TipoGestioneIva) VALUES ('RD', 'Rimessa diretta', 1, 0, 0)");
        sql("INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, IDTipologiaPagamento) "
            "VALUES ('RD', 1, 0, 0, 2)");
        sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
            "VALUES ('L1', 'Listino base', 1, 0, 0)");
        sql("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodPagamento, CodListino, IDagente) VALUES (1, 'RD', 'L1', 2)");
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)");
        RegistroFinestre::azzera();
    }
    void TearDown() override {
        Browser::impostaAzioneModale({});
        RegistroFinestre::azzera();
        ProvaFinestre::TearDown();
    }
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }

    // A stored invoice of customer 1 with one row, as an earlier save left it.
    void fattura(int id, const QDate& data, const QString& numero, const QString& pagamento = "RD") {
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, CodPagamento, "
            "CodListino, TotImponibile) VALUES (:id, 4, 1, :d, :n, :p, 'L1', 100)",
            {{"id", id}, {"d", data}, {"n", numero}, {"p", pagamento}});
        sql("INSERT INTO VEN_Footer (IDDoc, SpeseIncasso, Perc1) VALUES (:id, 0, 3)", {{"id", id}});
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, CodIVA, "
            "CodConto, Imponibile, Imposta, Totale) VALUES (:id, 1, 1, 'A1', 'Articolo', 1, 100, '22', '1.001', 100, "
            "22, 122)",
            {{"id", id}});
    }
    static void apri(FattureEmesse& f, int id) {
        f.ID = QString::number(id);
        objForm().RSxModifica(&f,
                              "SELECT * FROM VEN_Head LEFT OUTER JOIN VEN_Footer ON VEN_Head.IDDOC=VEN_Footer.IDDoc "
                              "WHERE VEN_Head.IDDoc = :ID",
                              {{"ID", id}});
    }
    static QString testo(FattureEmesse& f, const char* nome) {
        QWidget* w = f.controllo(nome);
        if (auto* t = qobject_cast<QLineEdit*>(w))
            return t->text();
        if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            return p->toPlainText();
        return "<none>";
    }
    // Picks the first row of the next look-up list.
    static void scegliPrimaRiga() {
        Browser::impostaAzioneModale([](Browser& b) { QTest::keyClick(b.Fg1, Qt::Key_Return); });
    }
    static void sceltaCliente(FattureEmesse& f) {
        scegliPrimaRiga();
        f.findChild<QPushButton*>("Command1")->click();
    }
    // Every table a new invoice may touch, row by row.
    QStringList tracce() {
        QStringList t;
        for (const char* tabella : {"VEN_Head", "VEN_Footer", "VEN_Rows", "Note", "Scadenze", "MAG_Head", "MAG_Rows",
                                    "PrimaNota_Head", "PrimaNota_Cont", "TAB_Numerazioni"})
            t << QString("%1:%2").arg(tabella).arg(conta(QString("SELECT * FROM %1").arg(tabella)));
        return t;
    }
};
