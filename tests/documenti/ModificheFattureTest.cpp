#include "ProvaFatture.h"

#include "DescrizioneSpec.h"

#include <cmath>

// Edits of stored invoices: numbers after a change of year, notes with two windows in edit mode,
// values typed into cells and boxes, instalments with collection costs.

namespace {

class ModificheFatture : public Fatture {
protected:
    // Moves the document date as a user would: the box gets the focus, then the new date.
    static void cambiaData(EditorDocumento& f, const QDate& d) {
        auto* cal2 = f.findChild<CasellaData*>("Cal2");
        QFocusEvent entra(QEvent::FocusIn);
        QApplication::sendEvent(cal2, &entra);
        cal2->impostaValore(d);
    }
    // "Salva", returning the messages shown.
    static QList<Messaggi::Richiesta> salva(EditorDocumento& f) {
        RisposteProva r;
        premi(f, 3);
        return r.richieste;
    }
    QString numero(int id) {
        return valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", {{"id", id}});
    }
};

TEST_P(ModificheFatture, RidatataInUnAltroAnnoPrendeIlNumeroDalContatoreAlSalvataggio) {
    fattura(4, QDate(2024, 3, 1), "000042");
    fattura(5, QDate(2024, 3, 2), "000043");
    sql(QString("INSERT INTO TAB_Numerazioni (Anno, %1) VALUES (2024, 43)").arg(serie()));
    sql(QString("INSERT INTO TAB_Numerazioni (Anno, %1) VALUES (2025, 7)").arg(serie()));
    EditorDocumento& f = finestra();

    // The proposal shown is taken from the counter only by the save.
    apri(f, 4);
    premi(f, 1);
    cambiaData(f, QDate(2025, 1, 10));
    EXPECT_EQ(casella(f, "Text3")->text(), "000008");
    EXPECT_EQ(contatore(2025), "7");
    EXPECT_TRUE(salva(f).isEmpty());
    ASSERT_FALSE(f.inModifica());
    EXPECT_EQ(numero(4), "000008");
    EXPECT_EQ(contatore(2025), "8");
    EXPECT_EQ(contatore(2024), "43") << "the old year keeps its counter";

    // The next document moved into that year follows it.
    apri(f, 5);
    premi(f, 1);
    cambiaData(f, QDate(2025, 1, 11));
    EXPECT_TRUE(salva(f).isEmpty());
    EXPECT_EQ(numero(5), "000009");
    EXPECT_EQ(contatore(2025), "9");

    // A number typed that another document of the year holds is refused; nothing changes.
    apri(f, 4);
    premi(f, 1);
    scrivi(f, "Text3", "000009");
    {
        const QList<Messaggi::Richiesta> m = salva(f);
        ASSERT_EQ(m.size(), 1);
        EXPECT_TRUE(m[0].testo.contains("000009")) << m[0].testo.toStdString();
        EXPECT_TRUE(m[0].testo.contains(QString::fromUtf8("già assegnato"))) << m[0].testo.toStdString();
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(numero(4), "000008");
    // With a suffix of its own the same number is another number.
    scrivi(f, "Text46", "/B");
    EXPECT_TRUE(salva(f).isEmpty());
    EXPECT_EQ(numero(4), "000009");

    // Moved out of its year and back into it, the document keeps its stored number.
    premi(f, 1);
    cambiaData(f, QDate(2026, 2, 1));
    cambiaData(f, QDate(2025, 2, 1));
    EXPECT_EQ(casella(f, "Text3")->text(), "000010") << "the year's next is only proposed";
    EXPECT_TRUE(salva(f).isEmpty());
    EXPECT_EQ(numero(4), "000009");
    EXPECT_EQ(contatore(2025), "9");
    EXPECT_TRUE(contatore(2026) == "0" || contatore(2026) == "<null>") << contatore(2026).toStdString();
}

// Two windows edit two invoices and each types its first row's note: nothing is stored before a
// save; one window's "Annulla" leaves both documents' notes as stored, the other's "Salva" stores
// only its own document's.
TEST_P(ModificheFatture, LaNotaDiUnaDiDueFinestreVaSoloNelSuoDocumento) {
    const int anno = QDate::currentDate().year();
    fattura(4, QDate(anno, 2, 10), "000005");
    fattura(5, QDate(anno, 2, 11), "000006");
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (4, 1, 1, 'Nota della 4')");
    sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (5, 1, 1, 'Nota della 5')");
    const QString note = "SELECT NoteArticoli FROM Note WHERE IDDoc = :id AND IDRiga = 1 AND TipoTab = 1";
    const auto scriviNota = [](EditorDocumento& f, const QString& testo) {
        DescrizioneSpec::impostaAzioneModale([&](DescrizioneSpec& d) {
            d.Text1->selectAll();
            QTest::keyClick(d.Text1, Qt::Key_Delete);
            QTest::keyClicks(d.Text1, testo);
            QTest::mouseClick(d.Command1, Qt::LeftButton);
        });
        tasto(f.Fg1, 1, "Articolo", Qt::Key_F12);
        DescrizioneSpec::impostaAzioneModale({});
    };
    EditorDocumento& a = finestra();
    EditorDocumento& b = finestra();
    apri(a, 4);
    premi(a, 1);
    apri(b, 5);
    premi(b, 1);
    scriviNota(a, "cambiata in A");
    scriviNota(b, "cambiata in B");
    EXPECT_EQ(valore(note, {{"id", 4}}), "Nota della 4");
    EXPECT_EQ(valore(note, {{"id", 5}}), "Nota della 5");
    {
        RisposteProva r({Messaggi::OK});
        premi(a, 4);
    }
    EXPECT_EQ(valore(note, {{"id", 4}}), "Nota della 4");
    EXPECT_EQ(valore(note, {{"id", 5}}), "Nota della 5");
    EXPECT_TRUE(salva(b).isEmpty());
    EXPECT_EQ(valore(note, {{"id", 4}}), "Nota della 4");
    EXPECT_EQ(valore(note, {{"id", 5}}), "cambiata in B");
}

// Every numeric entry takes only finite Italian numbers within the columns' range, every date box
// only dates that exist: each entry is refused with a message, or stored exactly.
TEST_P(ModificheFatture, VociDigitateRifiutateConUnMessaggioOSalvateEsatte) {
    const int anno = QDate::currentDate().year();
    fattura(4, QDate(anno, 2, 10), "000005");
    EditorDocumento& f = finestra();
    apri(f, 4);
    premi(f, 1);
    auto* cal2 = f.findChild<CasellaData*>("Cal2");
    QLineEdit* testoData = cal2;
    ASSERT_TRUE(testoData);
    const QDate dataPrima(anno, 2, 10);

    // Expected per control: empty text = refused with a message and the previous value kept;
    // otherwise the value stored.
    struct Caso {
        const char* voce;
        const char* qta;         // grid cell Qta
        const char* prezzo;      // grid cell ValoreUnitario
        const char* provvigione; // box Text40 (Perc1)
        const char* data;        // box Cal2
    };
    const Caso casi[] = {
        {"inf", "", "", "", ""},
        {"nan", "", "", "", ""},
        {"1e308", "", "", "", ""},
        {"-0", "0", "0", "0", ""},
        {"1.234,56", "", "", "", ""}, // typed in a cell the point becomes a comma: no number
        {"12345678901234,5678", "", "", "", ""},
        {"31/02/2026", "", "", "", ""},
        {"00/00/0000", "", "", "", ""},
    };
    const int qta = f.Fg1->ColIndex("Qta"), prezzo = f.Fg1->ColIndex("ValoreUnitario");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.voce);
        const QString voce = QString::fromUtf8(c.voce);
        // Start from known values.
        f.Fg1->setTextMatrix(1, qta, "2");
        f.Fg1->setTextMatrix(1, prezzo, "50");
        casella(f, "Text40")->setText("% 03,00");
        cal2->impostaValore(dataPrima);

        for (const auto& [colonna, atteso, prima] :
             {std::tuple{"Qta", c.qta, 2.0}, std::tuple{"ValoreUnitario", c.prezzo, 50.0}}) {
            SCOPED_TRACE(colonna);
            RisposteProva r;
            scriviCella(f.Fg1, 1, colonna, voce);
            const double v = f.Fg1->ValueMatrix(1, f.Fg1->ColIndex(colonna));
            if (QString(atteso).isEmpty()) {
                EXPECT_EQ(r.richieste.size(), 1) << "refused with the grid's message";
                EXPECT_EQ(v, prima) << "the cell keeps its value";
            } else {
                EXPECT_TRUE(r.richieste.isEmpty());
                EXPECT_EQ(v, QString(atteso).toDouble());
            }
        }
        {
            RisposteProva r;
            scrivi(f, "Text40", voce);
            if (QString(c.provvigione).isEmpty())
                EXPECT_TRUE(!r.richieste.isEmpty() || !FlexGrid::numero(testo(f, "Text40")))
                    << "refused now, or refused by the validation before saving";
            else
                EXPECT_EQ(FlexGrid::numero(testo(f, "Text40")), QString(c.provvigione).toDouble());
        }
        {
            RisposteProva r;
            testoData->setText(voce);
            QFocusEvent esce(QEvent::FocusOut);
            QApplication::sendEvent(cal2, &esce);
            if (QString(c.data).isEmpty()) {
                EXPECT_EQ(cal2->valore(), dataPrima);
                if (voce.contains('/')) {
                    EXPECT_EQ(r.richieste.size(), 1) << "a date that does not exist is refused";
                }
            }
        }
        // Whatever was refused, the save stores finite values only, or refuses with a message.
        const QList<Messaggi::Richiesta> m = salva(f);
        if (f.inModifica())
            EXPECT_FALSE(m.isEmpty()) << "a save refused says why";
        else
            premi(f, 1);
        for (const char* sqlValore : {"SELECT Qta FROM VEN_Rows WHERE IDDoc = 4",
                                      "SELECT ValoreUnitario FROM VEN_Rows WHERE IDDoc = 4",
                                      "SELECT Perc1 FROM VEN_Footer WHERE IDDoc = 4",
                                      "SELECT TotDocumento FROM VEN_Head WHERE IDDoc = 4"}) {
            const QString s = valore(sqlValore);
            bool ok = false;
            const double v = s.toDouble(&ok);
            EXPECT_TRUE(s == "<null>" || (ok && std::isfinite(v))) << sqlValore << " " << s.toStdString();
        }
        EXPECT_EQ(valore("SELECT DataDocumento FROM VEN_Head WHERE IDDoc = 4"),
                  dataPrima.toString(Qt::ISODate));
    }
    RisposteProva r({Messaggi::OK});
    f.close();
}

// A stored amount keeps the four decimals of its column on both engines.
TEST_P(ModificheFatture, ImportiMemorizzatiAQuattroDecimali) {
    const int anno = QDate::currentDate().year();
    fattura(4, QDate(anno, 2, 10), "000005");
    EditorDocumento& f = finestra();
    apri(f, 4);
    premi(f, 1);
    f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("Qta"), 3.9995999999999996);
    EXPECT_TRUE(salva(f).isEmpty());
    EXPECT_EQ(valore("SELECT Qta FROM VEN_Rows WHERE IDDoc = 4"), "3.9996");
}

// The instalments of an invoice add up to its amount to pay, collection costs and all.
TEST_P(ModificheFatture, RateConSpeseDIncassoSommanoAlDaPagare) {
    const int anno = QDate::currentDate().year();
    sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
        "TipoGestioneIva) VALUES ('R3', 'Tre rate', 3, 3, 0)");
    for (int i = 1; i <= 3; ++i)
        sql("INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
            "IDTipologiaPagamento) VALUES ('R3', :n, :g, 0, 4)",
            {{"n", i}, {"g", 30 * i}});
    fattura(4, QDate(anno, 2, 10), "000005", "R3");
    EditorDocumento& f = finestra();
    apri(f, 4);
    premi(f, 1);
    scrivi(f, "Text13", "3");
    EXPECT_TRUE(salva(f).isEmpty());
    const double daPagare = valore("SELECT TotDaPagare FROM VEN_Head WHERE IDDoc = 4").toDouble();
    EXPECT_GE(daPagare, 125) << "122 and the costs of 3";
    EXPECT_EQ(conta("SELECT IDScadenza FROM Scadenze WHERE IDDoc = 4 AND TipoAnagrafica = 1"), 3);
    EXPECT_DOUBLE_EQ(
        valore("SELECT SUM(ImportoDare) FROM Scadenze WHERE IDDoc = 4 AND TipoAnagrafica = 1").toDouble(),
        daPagare);
}

} // namespace

FINESTRE_FATTURE(ModificheFatture);
