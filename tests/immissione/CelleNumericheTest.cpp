// A number cell of every kind of rows grid, typed into as a user does: text, infinity, an
// exponent and a number no column holds are refused in one plain message, the cell keeps its
// value and the keyboard stays on it. Each message is shown as a real modal window, as the
// program does, so the focus moves as it does for a user.

#include "ProvaFatture.h"

#include "Listini.h"
#include "MovMagazzino.h"
#include "PrimeNote.h"

#include <QDialog>
#include <QTimer>

#include <functional>

namespace {

// Records every message and shows each as a modal window that closes by itself.
class MessaggiModali {
public:
    MessaggiModali() {
        Messaggi::impostaGestore([this](const Messaggi::Richiesta& r) {
            richieste << r;
            QDialog d(QApplication::activeWindow());
            d.setWindowTitle(r.titolo);
            QTimer::singleShot(0, &d, &QDialog::accept);
            d.exec();
            return int(Messaggi::OK);
        });
    }
    ~MessaggiModali() { ripristinaGestoreProva(); }
    QList<Messaggi::Richiesta> richieste;
};

// A window open in edit mode on a stored record, its rows grid and the number cell typed into.
struct Aperta {
    std::unique_ptr<FinestraRecord> finestra;
    FlexGrid* griglia = nullptr;
    QString colonna;
    QComboBox* layout = nullptr; // the print layouts, where the window has them
    // The window's own refusal of what is no number it takes (empty: the grid's).
    QString motivoFinestra;
    // A cell that saves whatever is typed into it, and where the database keeps it.
    QString colonnaSalvata;
    QString sqlSalvato;
};

struct CasoCella {
    std::string nome;
    std::function<Aperta()> apri;
};

void PrintTo(const CasoCella& c, std::ostream* os) {
    *os << c.nome;
}

using ParametroCella = std::tuple<Motore, CasoCella>;

std::string nomeCaso(const ::testing::TestParamInfo<ParametroCella>& info) {
    return std::get<1>(info.param).nome + "_" +
           nomeMotore(::testing::TestParamInfo<Motore>(std::get<0>(info.param), info.index));
}

// The company: customer 1 and supplier 9 with terms "RD", VAT "22", warehouse "MAG1", item
// "ART1", the cash account and customer 12's account for the journal, price list "L1".
class CelleNumeriche : public ProvaFinestreDi<ParametroCella> {
protected:
    void SetUp() override {
        ProvaFinestreDi::SetUp();
        for (const char* s : {
                 "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) VALUES "
                 "(1, "
                 "'Rossi Srl', 1, 0)",
                 "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore, FineValidita) VALUES "
                 "(9, "
                 "'Bianchi Spa', 1, 0)",
                 "INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
                 "TipoGestioneIva) VALUES ('RD', 'Rimessa diretta', 1, 0, 0)",
                 "INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
                 "IDTipologiaPagamento) VALUES ('RD', 1, 0, 0, 2)",
                 "INSERT INTO TAB_AnagClienti (IDAnagrafica, CodPagamento, CodConto) VALUES (1, 'RD', "
                 "'C001')",
                 "INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodPagamento) VALUES (9, 'RD')",
                 "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)",
                 "INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('MAG1', 'Sede', 1)",
                 "INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
                 "Lotto, "
                 "NoMovMag, FuoriProduzione) VALUES ('ART1', 1, 'Articolo', '22', 'PZ', 0, 0, 0)",
                 "INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto) VALUES ('5.001', 'Cassa', "
                 "0)",
                 "INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
                 "VALUES "
                 "('L1', 'Listino base', 1, 0, 0)",
                 "INSERT INTO TAB_ListiniRows (TipoRiga, CodArt, Descrizione, Importo, PercSconto1, "
                 "PercSconto2, "
                 "CodListino) VALUES (1, 'ART1', 'Articolo', 12.5, 0, 0, 'L1')",
             })
            form.EseguiQuery(QString::fromLatin1(s));
        RegistroFinestre::azzera();
    }
    void TearDown() override {
        Browser::impostaAzioneModale({});
        RegistroFinestre::azzera();
        ProvaFinestreDi::TearDown();
    }
};

// The window loaded on its record as the list opens it, then "Modifica".
template <class W> W* inModifica(W* f, const QString& sql, const QVariant& id) {
    f->ID = id;
    objForm().RSxModifica(f, sql, {{"ID", id}});
    RisposteProva r;
    f->ActiveBar21->Tools(1).trigger();
    return f;
}

void sql(const QString& s, const Parametri& p = {}) {
    objForm().EseguiQuery(s, p);
}

// A stored document of the kind, with one item row of quantity 3.
Aperta documento(const FinestraFatture& w) {
    const ProfiloDocumento p = w.profilo();
    const TabelleDocumento t = tabelle(p.regole.famiglia);
    const int parte = p.regole.famiglia == FamigliaDocumento::Acquisti ? 9 : 1;
    sql(QString("INSERT INTO %1 (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
                "CodPagamento) VALUES (1, :t, :p, :d, '000001', 'RD')")
            .arg(t.testa),
        {{"t", p.regole.tipoDocumento}, {"p", parte}, {"d", QDate(2026, 3, 2)}});
    sql(QString("INSERT INTO %1 (IDDoc) VALUES (1)").arg(t.piede));
    sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, CodIVA, "
                "CodConto, FattoreConversione) VALUES (1, 1, 1, 'ART1', 'Articolo', 3, 10, '22', :conto, 1)")
            .arg(t.righe),
        {{"conto", p.contoRighe}});
    EditorDocumento* f = inModifica(w.crea(), DocumentiVendita::queryDocumento(p.regole.famiglia), 1);
    return {std::unique_ptr<FinestraRecord>(f),
            f->Fg1,
            "Qta",
            f->fincati,
            {},
            "Qta",
            QString("SELECT Qta FROM %1 WHERE IDDoc = 1").arg(t.righe)};
}

// A stored movement with one row of quantity 3.
Aperta movimento() {
    sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, NumDoc, CodDep) VALUES (1, 'SCAR', :d, 1, "
        "'MAG1')",
        {{"d", QDate(2026, 3, 2)}});
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, Qta, FattoreConversione, CodIVA) "
        "VALUES "
        "(1, 1, 'ART1', 'Articolo', 3, 1, '22')");
    auto* f = inModifica(new MovMagazzino(objForm()), "SELECT * FROM MAG_Head WHERE IDMovMag = :ID", 1);
    return {std::unique_ptr<FinestraRecord>(f),           f->Fg1, "Qta", nullptr, {}, "Qta",
            "SELECT Qta FROM MAG_Rows WHERE IDMovMag = 1"};
}

// A stored journal entry: customer 1 credited 100, cash debited.
Aperta primaNota() {
    sql("INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale, DataRegistrazione, DataDocumento, Protocollo, "
        "Commento, Riferimento) VALUES (1, 'INC', :d, :d, '1', '', '')",
        {{"d", QDate(2026, 3, 2)}});
    sql("INSERT INTO PrimaNota_Cont (IDRiga, TipoRiga, Descrizione, CodConto, ImportoDare, ImportoAvere, "
        "IDCliFor, "
        "IDPrimaNota) VALUES (1, 1, 'Rossi Srl', 'C001', 0, 100, 1, 1)");
    sql("INSERT INTO PrimaNota_Cont (IDRiga, TipoRiga, Descrizione, CodConto, ImportoDare, ImportoAvere, "
        "IDCliFor, "
        "IDPrimaNota) VALUES (2, 3, 'Cassa', '5.001', 100, 0, 0, 1)");
    auto* f =
        inModifica(new PrimeNote(objForm()),
                   "SELECT IDPrimaNota,CodCausale,DataRegistrazione,DataDocumento,NumeroDocumento,Protocollo,"
                   "Commento,Riferimento FROM PrimaNota_Head WHERE IDPrimaNota = :ID",
                   1);
    return {std::unique_ptr<FinestraRecord>(f),
            f->Fg1,
            "Avere",
            nullptr,
            {},
            "Annotazioni",
            "SELECT Annotazioni FROM PrimaNota_Cont WHERE IDPrimaNota = 1 AND IDRiga = 1"};
}

// The price list L1 (its row ART1 at 12,50).
Aperta listino() {
    auto* f = inModifica(new Listini(objForm()), "SELECT * FROM TAB_Listini WHERE CodListino = :ID", "L1");
    return {std::unique_ptr<FinestraRecord>(f),
            f->Fg1,
            "Importo",
            nullptr,
            "Inserire un valore numerico nei campi Sconto1 %, Sconto2 % e Importo alla riga 1",
            "Importo",
            "SELECT Importo FROM TAB_ListiniRows WHERE CodListino = 'L1'"};
}

std::vector<CasoCella> casiCelle() {
    std::vector<CasoCella> casi;
    for (const FinestraFatture& w : finestreDocumenti())
        casi.push_back({w.nome, [w] { return documento(w); }});
    casi.push_back({"MovMagazzino", movimento});
    casi.push_back({"PrimeNote", primaNota});
    casi.push_back({"Listini", listino});
    return casi;
}

// The window shown and active, as the user has it.
void mostra(QWidget& f) {
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
}

TEST_P(CelleNumeriche, TestoInfinitoEsponenteENumeroTroppoGrandeRifiutatiSullaCella) {
    Aperta a = std::get<1>(GetParam()).apri();
    ASSERT_TRUE(a.finestra->inModifica());
    FinestraRecord& f = *a.finestra;
    mostra(f);
    FlexGrid* g = a.griglia;
    const int col = g->ColIndex(a.colonna);
    ASSERT_GE(col, 0);
    const QString prima = cella(g, 1, a.colonna);
    const QString layout = a.layout ? a.layout->currentText() : QString();

    struct Voce {
        const char* testo;
        bool fuoriMisura; // a number, but none that a column holds
    };
    for (const Voce& v : {Voce{"4x", false}, Voce{"inf", false}, Voce{"1e999", false},
                          Voce{"1000000000000000", true}, Voce{"99999999999999999999", true}}) {
        SCOPED_TRACE(v.testo);
        g->setFocus();
        {
            MessaggiModali m;
            scriviCella(g, 1, a.colonna, QString::fromLatin1(v.testo));
            QCoreApplication::processEvents();
            ASSERT_EQ(m.richieste.size(), 1);
            const Messaggi::Richiesta& r = m.richieste[0];
            EXPECT_FALSE(r.testo.contains("Error")) << r.testo.toStdString();
            if (!a.motivoFinestra.isEmpty()) {
                EXPECT_EQ(r.testo, a.motivoFinestra);
            } else {
                EXPECT_EQ(r.tipo, Messaggi::Tipo::Box);
                EXPECT_EQ(r.titolo, f.windowTitle());
                EXPECT_EQ(r.intestazione, "Valore non valido");
                EXPECT_EQ(r.testo, v.fuoriMisura
                                       ? "Nella colonna " + a.colonna +
                                             " inserire un numero compreso tra -99.999.999.999,9999 e "
                                             "99.999.999.999,9999"
                                       : "Nella colonna " + a.colonna + " inserire un numero");
            }
        }
        EXPECT_FALSE(g->inModifica());
        EXPECT_EQ(cella(g, 1, a.colonna), prima);
        // The window's keyboard goes back to the grid (its focus widget when active again).
        EXPECT_EQ(f.focusWidget(), g);
        EXPECT_EQ(g->Row(), 1);
        EXPECT_EQ(g->Col(), col);
        if (a.layout)
            EXPECT_EQ(a.layout->currentText(), layout);
    }

    // The next typing starts afresh in the cell: nothing refused is left to append to.
    {
        RisposteProva r;
        scriviCella(g, 1, a.colonna, "7");
    }
    EXPECT_EQ(g->ValueMatrix(1, col), 7.0);
    if (a.layout)
        EXPECT_EQ(a.layout->currentText(), layout);
}

// One click on "Salva" while a cell is being edited saves the record with what the cell holds;
// a value the cell refuses stops the click before anything is saved.
TEST_P(CelleNumeriche, UnClicSuSalvaConUnaCellaInModifica) {
    Aperta a = std::get<1>(GetParam()).apri();
    FinestraRecord& f = *a.finestra;
    mostra(f);
    FlexGrid* g = a.griglia;
    QWidget* salva = f.ActiveBar21->widgetForAction(&f.ActiveBar21->Tools(3));
    ASSERT_NE(salva, nullptr);
    const auto digitaESalva = [&](const QString& colonna, const QString& testo) {
        g->setFocus();
        g->setRow(1);
        g->setCol(g->ColIndex(colonna));
        QTest::keyClick(g, testo.at(0).toLatin1());
        QLineEdit* e = editorAperto(g);
        ASSERT_NE(e, nullptr);
        QTest::keyClicks(e, testo.mid(1));
        QTest::mouseClick(salva, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    const QString prima = valore(a.sqlSalvato);
    {
        RisposteProva r;
        digitaESalva(a.colonna, "5x");
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, a.motivoFinestra.isEmpty()
                                            ? "Nella colonna " + a.colonna + " inserire un numero"
                                            : a.motivoFinestra);
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_FALSE(g->inModifica());
    EXPECT_EQ(valore(a.sqlSalvato), prima);

    RisposteProva r({Messaggi::OK, Messaggi::OK});
    digitaESalva(a.colonnaSalvata, "58");
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore(a.sqlSalvato).toDouble(), 58.0);
}

INSTANTIATE_TEST_SUITE_P(Finestre, CelleNumeriche,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(casiCelle())),
                         nomeCaso);

} // namespace
