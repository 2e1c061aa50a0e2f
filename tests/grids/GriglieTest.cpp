#include "AmbienteProva.h"

#include "DatiGriglia.h"
#include "ElencoPaginato.h"
#include "Errori.h"
#include "FlexGrid.h"
#include "QN7Tab.h"
#include "Sql.h"
#include "ValoriSql.h"
#include "Transazione.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTest>
#include <QThread>
#include <QWidget>

namespace {

// The cell editor the grid has open, if any.
QLineEdit* editorAperto(FlexGrid* g) {
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Types into the current cell as a user does: the first key opens the editor, Enter ends it.
void digita(FlexGrid* g, const QString& testo) {
    QTest::keyClick(g, testo.at(0).toLatin1());
    QLineEdit* e = editorAperto(g);
    ASSERT_NE(e, nullptr) << "no editor opened";
    QTest::keyClicks(e, testo.mid(1));
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits on its next turn of the event loop
}

// A window as the windows are built: Fg1 bound through adodc1, queries in its properties.
struct Finestra {
    QWidget w;
    FlexGrid* fg1;
    DatiGriglia* adodc1;
    explicit Finestra(DatiGriglia::Tipo tipo = DatiGriglia::Tipo::Modifica) {
        w.setObjectName("Prova");
        fg1 = new FlexGrid(&w);
        fg1->setObjectName("Fg1");
        adodc1 = new DatiGriglia(&w, tipo);
        adodc1->setObjectName("Adodc1");
        w.resize(900, 500);
        fg1->resize(880, 480);
    }
};

// ---------------------------------------------------------------- unbound grid

FlexGrid* grigliaLibera(QWidget* padre, int righe, int colonne) {
    auto* g = new FlexGrid(padre);
    g->setCols(colonne);
    g->setRows(righe);
    return g;
}

TEST(FlexGridLibera, RigaZeroEIntestazioneEChiaviSenzaMaiuscole) {
    QWidget w;
    FlexGrid* g = grigliaLibera(&w, 3, 2);
    EXPECT_EQ(g->Rows(), 3);
    EXPECT_EQ(g->Cols(), 2);
    g->setTextMatrix(0, 0, "Codice");
    g->setTextMatrix(1, 0, "A");
    g->setTextMatrix(2, 1, "b");
    EXPECT_EQ(g->TextMatrix(0, 0), "Codice");
    EXPECT_EQ(g->TextMatrix(1, 0), "A");
    EXPECT_EQ(g->TextMatrix(2, 1), "b");
    EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), "Codice");

    g->setColKey(1, "Città");
    EXPECT_EQ(g->ColIndex("cITTÀ"), 1);
    EXPECT_EQ(g->ColIndex("Codice"), -1); // a heading is not a key

    for (auto [r, c] : {std::pair{3, 0}, std::pair{-1, 0}, std::pair{1, 2}, std::pair{1, -1}})
        EXPECT_THROW(g->TextMatrix(r, c), ErroreApplicazione) << r << "," << c;

    g->AddItem("x\ty");
    g->AddItem("primo", 1);
    EXPECT_EQ(g->Rows(), 5);
    EXPECT_EQ(g->TextMatrix(1, 0), "primo");
    EXPECT_EQ(g->TextMatrix(4, 1), "y");
    g->RemoveItem(1);
    EXPECT_EQ(g->TextMatrix(1, 0), "A");
    EXPECT_EQ(g->Rows(), 4);
}

TEST(FlexGridLibera, ProprietaRaggiungibiliPerNome) {
    // Other libraries reach the grid late-bound, by property and method name.
    QWidget w;
    FlexGrid* g = grigliaLibera(&w, 4, 3);
    g->setColKey(2, "Nr");
    g->setTextMatrix(3, 2, "42");
    QObject* o = g;
    EXPECT_EQ(o->property("Rows").toInt(), 4);
    EXPECT_EQ(o->property("Cols").toInt(), 3);
    EXPECT_TRUE(o->setProperty("Row", 3));
    EXPECT_TRUE(o->setProperty("Col", 1));
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->Col(), 1);
    EXPECT_TRUE(o->setProperty("Editable", 2));
    EXPECT_TRUE(o->setProperty("SelectionMode", 1));
    EXPECT_EQ(g->Editable(), 2);
    EXPECT_EQ(g->SelectionMode(), 1);
    int col = -1;
    ASSERT_TRUE(QMetaObject::invokeMethod(o, "ColIndex", Qt::DirectConnection, Q_RETURN_ARG(int, col),
                                          Q_ARG(QString, "nr")));
    EXPECT_EQ(col, 2);
    QString testo;
    ASSERT_TRUE(QMetaObject::invokeMethod(o, "TextMatrix", Qt::DirectConnection, Q_RETURN_ARG(QString, testo),
                                          Q_ARG(int, 3), Q_ARG(int, col)));
    EXPECT_EQ(testo, "42");
    // Errors reach the late-bound caller as the grid's own.
    EXPECT_THROW(QMetaObject::invokeMethod(o, "TextMatrix", Qt::DirectConnection,
                                           Q_RETURN_ARG(QString, testo), Q_ARG(int, 9), Q_ARG(int, col)),
                 ErroreApplicazione);
}

TEST(FlexGridLibera, AttributiDelleCelleSeguonoLeRighe) {
    QWidget w;
    FlexGrid* g = grigliaLibera(&w, 4, 3);
    QList<QList<int>> spostamenti;
    QObject::connect(g, &FlexGrid::AfterRowColChange, [&](int vr, int vc, int r, int c) {
        spostamenti << QList<int>{vr, vc, r, c};
    });
    const QColor verdino = FlexGrid::coloreVB(0xC0FFC0);
    EXPECT_EQ(verdino, QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(FlexGrid::coloreVB(0x80FFFF), QColor(0xFF, 0xFF, 0x80)); // blue-green-red order
    g->setCellBackColor(2, 0, 2, 2, verdino);
    QPixmap immagine(8, 8);
    immagine.fill(Qt::red);
    g->setCellPicture(3, 1, immagine);
    g->setColHidden(2, true);
    EXPECT_TRUE(g->ColHidden(2));
    EXPECT_TRUE(g->isColumnHidden(2));

    g->RemoveItem(1); // the attributes move up with their rows
    const auto dato = [&](int r, int c, int ruolo) { return g->model()->index(r - 1, c).data(ruolo); };
    EXPECT_EQ(dato(1, 2, Qt::BackgroundRole).value<QBrush>().color(), verdino);
    EXPECT_EQ(g->CellBackColor(1, 1), verdino);
    EXPECT_FALSE(dato(2, 0, Qt::BackgroundRole).isValid());
    EXPECT_FALSE(g->CellPicture(2, 1).isNull());
    EXPECT_FALSE(dato(2, 1, Qt::DecorationRole).isNull());

    // The heading cell can be current and painted, as a filter marks its column.
    spostamenti.clear();
    g->setRow(2);
    g->setCol(1);
    g->setRow(0);
    EXPECT_EQ(g->Row(), 0);
    EXPECT_EQ(g->Col(), 1);
    g->setCellBackColor(0, 1, FlexGrid::coloreVB(0x80FFFF));
    EXPECT_EQ(g->model()->headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
              QColor(0xFF, 0xFF, 0x80));
    EXPECT_EQ(spostamenti, (QList<QList<int>>{{1, 0, 2, 0}, {2, 0, 2, 1}, {2, 1, 0, 1}}));
}

TEST(FlexGridLibera, ListaCodificataConservaIlPrimoMostraIlSecondo) {
    QWidget w;
    FlexGrid* g = grigliaLibera(&w, 4, 1);
    g->setColComboList(0, "#1;Contanti|#2;Bonifico|");
    g->setTextMatrix(1, 0, "2");
    g->setTextMatrix(2, 0, "1");
    g->setTextMatrix(3, 0, "9");
    const auto mostrato = [&](int r) { return g->model()->index(r - 1, 0).data(Qt::DisplayRole).toString(); };
    EXPECT_EQ(g->TextMatrix(1, 0), "2");
    EXPECT_EQ(mostrato(1), "Bonifico");
    EXPECT_EQ(mostrato(2), "Contanti");
    EXPECT_EQ(mostrato(3), "9"); // a value off the list shows as it is

    // Choosing in the cell's list stores the code.
    w.show();
    g->setEditable(FlexGrid::flexEDKbdMouse);
    g->setRow(3);
    g->setCol(0);
    g->EditCell();
    auto* combo = g->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_FALSE(g->inModifica());
    EXPECT_EQ(g->TextMatrix(3, 0), "2");
}

// The list of the cell being edited (those closed before wait to be deleted).
QComboBox* listaAperta(FlexGrid* g) {
    for (QComboBox* c : g->viewport()->findChildren<QComboBox*>())
        if (c->isVisible())
            return c;
    return nullptr;
}

// A list cell takes what is typed in it when it names an entry, by the name shown or by the
// code stored, and refuses anything else in plain words, keeping its value.
TEST(FlexGridLibera, CellaDiListaPrendeSoloUnaVoceScrittaPerNomeOCodice) {
    QWidget w;
    w.setWindowTitle("Pagamenti");
    FlexGrid* g = grigliaLibera(&w, 2, 1);
    g->setTextMatrix(0, 0, "Pagamento");
    g->setColComboList(0, "#1;Contanti|#2;Bonifico|");
    w.show();
    g->setEditable(FlexGrid::flexEDKbdMouse);
    struct Caso {
        const char* prima;
        const char* scritto; // typed over what the cell shows; "" empties it; null: only Enter
        const char* dopo;
        bool rifiutato;
    };
    for (const Caso& c : {Caso{"2", "contanti", "1", false}, Caso{"2", "1", "1", false},
                          Caso{"1", " Bonifico ", "2", false}, Caso{"1", "Assegno", "1", true},
                          Caso{"1", "3", "1", true}, Caso{"2", "", "2", true}, Caso{"1", nullptr, "1", false},
                          // A value off the list, left as it shows, stays; typed over, it is refused.
                          Caso{"9", nullptr, "9", false}, Caso{"", nullptr, "", false}, Caso{"9", "x", "9", true}}) {
        SCOPED_TRACE(std::string(c.prima) + " <- " + (c.scritto ? c.scritto : "(Enter)"));
        g->setTextMatrix(1, 0, c.prima);
        g->setRow(1);
        g->setCol(0);
        RisposteProva risposte;
        QTest::keyClick(g, Qt::Key_F2);
        QComboBox* lista = listaAperta(g);
        ASSERT_NE(lista, nullptr);
        if (c.scritto && !*c.scritto)
            QTest::keyClick(lista, Qt::Key_Delete);
        else if (c.scritto)
            QTest::keyClicks(lista, c.scritto);
        QTest::keyClick(lista, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_FALSE(g->inModifica());
        EXPECT_EQ(g->TextMatrix(1, 0), c.dopo);
        EXPECT_EQ(g->Col(), 0);
        if (!c.rifiutato) {
            EXPECT_TRUE(risposte.richieste.isEmpty());
            continue;
        }
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].titolo, "Pagamenti");
        EXPECT_EQ(risposte.richieste[0].intestazione, "Valore non valido");
        EXPECT_EQ(risposte.richieste[0].testo, "Nella colonna Pagamento scegliere una voce dell'elenco");
    }
}

// Enter moves on to the next shown cell of the row only where the grid is told so, after an edit
// or on a cell left as it was (no text: Enter alone); a refused value keeps the cursor on its cell.
TEST(FlexGridLibera, InvioPassaAllaCellaSeguenteDellaRiga) {
    QWidget w;
    FlexGrid* g = grigliaLibera(&w, 3, 4);
    g->setColHidden(1, true);
    g->setColComboList(2, "#1;Cliente|#2;Fornitore");
    w.show();
    g->setEditable(FlexGrid::flexEDKbdMouse);
    struct Caso {
        bool avanti;
        int colonna;
        const char* testo;
        int dopo;
    };
    for (const Caso& c : {Caso{false, 0, "a", 0}, Caso{true, 0, "a", 2}, Caso{true, 2, "fornitore", 3},
                          Caso{true, 3, "b", 3}, Caso{true, 2, "Banca", 2}, Caso{false, 0, "", 0},
                          Caso{true, 0, "", 2}, Caso{true, 2, "", 3}, Caso{true, 3, "", 3}}) {
        SCOPED_TRACE(std::to_string(c.colonna) + " " + c.testo);
        g->setInvioAvanti(c.avanti);
        g->setRow(2);
        g->setCol(c.colonna);
        RisposteProva risposte;
        if (*c.testo)
            digita(g, c.testo);
        else
            QTest::keyClick(g, Qt::Key_Return);
        EXPECT_FALSE(g->inModifica());
        EXPECT_EQ(g->Row(), 2);
        EXPECT_EQ(g->Col(), c.dopo);
    }
    EXPECT_EQ(g->TextMatrix(2, 0), "a");
    EXPECT_EQ(g->TextMatrix(2, 2), "2");
    EXPECT_EQ(g->TextMatrix(2, 3), "b");
}

TEST(FlexGridLibera, FormatiDeiNumeri) {
    struct Caso {
        double n;
        const char* formato;
        const char* atteso;
    };
    for (const Caso& c : {Caso{1234.5, "#,###.####", "1.234,5"}, Caso{0.125, "#,###.####", ",125"},
                          Caso{1234567.12345, "#,###.####", "1.234.567,1235"}, Caso{5, "€ 0#.00", "€ 05,00"},
                          Caso{1234.5, "€ 0#.00", "€ 1234,50"}, Caso{22, "% 0#.00", "% 22,00"},
                          Caso{-3.456, "0.00", "-3,46"}, Caso{-0.001, "0.00", "0,00"}})
        EXPECT_EQ(FlexGrid::formattaNumero(c.n, c.formato), c.atteso) << c.n << " " << c.formato;

    // A format changes what is shown, not the cell's text.
    QWidget w;
    FlexGrid* g = grigliaLibera(&w, 2, 1);
    g->setColFormat(0, "€ 0#.00");
    g->setTextMatrix(1, 0, "7,5");
    EXPECT_EQ(g->TextMatrix(1, 0), "7,5");
    EXPECT_EQ(g->model()->index(0, 0).data().toString(), "€ 07,50");
    EXPECT_DOUBLE_EQ(g->ValueMatrix(1, 0), 7.5);
}

TEST(FlexGridLibera, AutoSizeMostraInteriTestiDateImportiEOgniNomeDellaListaConLaSuaImmagine) {
    QWidget w;
    FlexGrid* g = grigliaLibera(&w, 4, 3);
    g->setColComboList(0, "#1;Articolo|#2;Servizio|#3;Nota|#4;Omaggio");
    QPixmap immagine(16, 16);
    immagine.fill(Qt::blue);
    const char* testi[] = {"28/01/2026", "02/12/2025", "Consegna entro fine mese presso il magazzino di via Roma"};
    const char* importi[] = {"36,6", "1250", "-0,5"};
    g->setColFormat(2, "#0.00");
    for (int r = 1; r <= 3; ++r) {
        g->setTextMatrix(r, 0, "3"); // the shortest name on every row
        g->setCellPicture(r, 0, immagine);
        g->setTextMatrix(r, 1, testi[r - 1]);
        g->setTextMatrix(r, 2, importi[r - 1]);
    }
    w.show();
    g->AutoSize(0, 2);
    for (int r = 1; r <= 3; ++r)
        for (int c : {1, 2})
            EXPECT_TRUE(cellaIntera(g, r, c)) << g->model()->index(r - 1, c).data().toString().toStdString();
    // Any name of the list fits beside the picture, whatever the rows showed when measured.
    for (const char* codice : {"1", "2", "3", "4"}) {
        g->setTextMatrix(1, 0, codice);
        EXPECT_TRUE(cellaIntera(g, 1, 0)) << codice;
    }
}

TEST(FlexGridLibera, NumeriScrittiInItalianoOConIlPunto) {
    struct Caso {
        const char* testo;
        std::optional<double> atteso;
    };
    for (const Caso& c :
         {Caso{"1,5", 1.5}, Caso{"1.234,5", 1234.5}, Caso{"1.5", 1.5}, Caso{"€ 0,00", 0.0},
          Caso{"% 22,00", 22.0}, Caso{"-7", -7.0}, Caso{"", std::nullopt}, Caso{"abc", std::nullopt},
          // Finite Italian numbers within a decimal column's range only.
          Caso{"inf", std::nullopt}, Caso{"-inf", std::nullopt}, Caso{"nan", std::nullopt},
          Caso{"1e308", std::nullopt}, Caso{"1e3", std::nullopt}, Caso{"-0", 0.0},
          Caso{"99.999.999.999,9999", 99999999999.9999}, Caso{"-99999999999,9999", -99999999999.9999},
          Caso{"100000000000", std::nullopt}, Caso{"12345678901234,5678", std::nullopt},
          Caso{"31/02/2026", std::nullopt}})
        EXPECT_EQ(FlexGrid::numero(c.testo), c.atteso) << c.testo;
}

TEST(FlexGridLibera, EventiDellaModifica) {
    QWidget w;
    w.resize(600, 300);
    FlexGrid* g = grigliaLibera(&w, 3, 2);
    g->resize(580, 280);
    w.show();
    g->setEditable(FlexGrid::flexEDKbdMouse);
    QStringList eventi;
    bool rifiutaPrimaColonna = true;
    bool rifiutaValore = false;
    QObject::connect(g, &FlexGrid::BeforeEdit, [&](int r, int c, bool& cancel) {
        eventi << QStringLiteral("Before %1,%2").arg(r).arg(c);
        if (c == 0 && rifiutaPrimaColonna)
            cancel = true;
        if (c == 1)
            g->setEditMaxLength(3);
    });
    QObject::connect(g, &FlexGrid::ValidateEdit, [&](int r, int c, bool& cancel) {
        eventi << QStringLiteral("Validate %1,%2").arg(r).arg(c);
        cancel = rifiutaValore;
    });
    QObject::connect(g, &FlexGrid::AfterEdit,
                     [&](int r, int c) { eventi << QStringLiteral("After %1,%2").arg(r).arg(c); });

    // Refused by BeforeEdit: no editor, the cell keeps its text.
    g->setRow(1);
    g->setCol(0);
    QTest::keyClick(g, 'x');
    EXPECT_EQ(editorAperto(g), nullptr);
    EXPECT_EQ(g->TextMatrix(1, 0), "");

    // Accepted, with the length limit set in BeforeEdit.
    g->setRow(2);
    g->setCol(1);
    digita(g, "abcdef");
    EXPECT_EQ(g->TextMatrix(2, 1), "abc");
    EXPECT_EQ(eventi, (QStringList{"Before 1,0", "Before 2,1", "Validate 2,1", "After 2,1"}));

    // A longer value already in the cell opens whole and is kept; typing can shorten it only.
    g->setTextMatrix(2, 1, "abcdefgh");
    g->EditCell();
    QLineEdit* lungo = editorAperto(g);
    ASSERT_NE(lungo, nullptr);
    EXPECT_EQ(lungo->text(), "abcdefgh");
    lungo->end(false);
    QTest::keyClicks(lungo, "ij");
    EXPECT_EQ(lungo->text(), "abcdefgh");
    QTest::keyClick(lungo, Qt::Key_Backspace);
    QTest::keyClicks(lungo, "xy");
    EXPECT_EQ(lungo->text(), "abcdefgx");
    QTest::keyClick(lungo, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->TextMatrix(2, 1), "abcdefgx");

    // The limit does not carry over to the next edit.
    eventi.clear();
    rifiutaPrimaColonna = false;
    g->setCol(0);
    digita(g, "abcdef");
    EXPECT_EQ(g->TextMatrix(2, 0), "abcdef");

    // ValidateEdit refuses: the value is dropped, the cell keeps what it held and stays
    // current; the next typing starts afresh.
    eventi.clear();
    rifiutaValore = true;
    g->setRow(1);
    QTest::keyClick(g, 'z');
    QLineEdit* e = editorAperto(g);
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(g->inModifica());
    EXPECT_EQ(g->TextMatrix(1, 0), "");
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 0);
    EXPECT_EQ(eventi, (QStringList{"Before 1,0", "Validate 1,0"}));
    rifiutaValore = false;
    digita(g, "w");
    EXPECT_EQ(g->TextMatrix(1, 0), "w");
}

TEST(FlexGridLibera, TastiPulsantiEMenuSoloInModifica) {
    QWidget w;
    w.resize(600, 300);
    FlexGrid* g = grigliaLibera(&w, 3, 2);
    g->resize(580, 280);
    g->setColComboList(1, "...");
    QMenu menu;
    menu.addAction("Aggiungi");
    g->setMenuRapido(&menu);
    w.show();

    QList<int> tasti;
    QObject::connect(g, &FlexGrid::KeyDown, [&](int& codice, int) {
        tasti << codice;
        if (codice == 40)
            codice = 0; // the window keeps Down for itself
    });
    g->setRow(1);
    QTest::keyClick(g, Qt::Key_F4);
    QTest::keyClick(g, Qt::Key_Down);
    QTest::keyClick(g, Qt::Key_Insert);
    EXPECT_EQ(tasti, (QList<int>{115, 40, 45}));
    EXPECT_EQ(g->Row(), 1); // Down was taken by the handler

    int premuti = 0;
    QObject::connect(g, &FlexGrid::CellButtonClick, [&](int r, int c) {
        ++premuti;
        EXPECT_EQ(r, 2);
        EXPECT_EQ(c, 1);
    });
    g->setRow(2);
    g->setCol(1);
    EXPECT_TRUE(g->rettangoloPulsante(2, 1).isEmpty()); // browse mode: no button
    const QPoint centroCella = g->visualRect(g->model()->index(1, 1)).center();
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, centroCella);
    EXPECT_FALSE(menu.isVisible());

    g->setEditable(FlexGrid::flexEDKbdMouse);
    const QRect pulsante = g->rettangoloPulsante(2, 1);
    ASSERT_FALSE(pulsante.isEmpty());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, pulsante.center());
    EXPECT_EQ(premuti, 1);
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, centroCella);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

// ---------------------------------------------------------------- bound grids

class GrigliaAssociata : public ProvaDatabase {
protected:
    void SetUp() override {
        ProvaDatabase::SetUp();
        tab.impostaParametri(db->parametri());
        for (const auto& [tipo, art, descr, importo, listino] :
             {std::tuple{1, "A01", "Vite", 10.5, "L1"}, std::tuple{1, "A02", "Dado", 2.0, "L1"},
              std::tuple{2, "S01", "Montaggio", 30.0, "L1"}, std::tuple{1, "A01", "Vite", 9.0, "L2"}})
            form.EseguiQuery(
                "INSERT INTO TAB_ListiniRows (TipoRiga, CodArt, Descrizione, Importo, PercSconto1, "
                "PercSconto2, CodListino) VALUES (:t, :a, :d, :i, 0, 0, :l)",
                {{"t", tipo}, {"a", art}, {"d", descr}, {"i", importo}, {"l", listino}});
    }

    void carica(Finestra& f) {
        f.w.setProperty("TABFormSQL",
                        "SELECT TipoRiga, CodArt, Descrizione, Importo, PercSconto1, PercSconto2, "
                        "CodListino FROM TAB_ListiniRows WHERE CodListino = :l ORDER BY CodArt");
        f.w.setProperty("TABColsFormName",
                        "Tipo,Articolo,Descrizione,Importo,Sconto1 %,Sconto2 %,CodListino");
        f.w.setProperty("TABFormParametri", QVariantMap{{"l", "L1"}});
        tab.LoadFormTable(&f.w, false);
    }

    // The rows stored for the list, as "code/description/price".
    QStringList righe(const QString& listino = "L1") {
        QStringList r;
        RecordsetPtr rs = form.GetRecordset("SELECT CodArt, Descrizione, Importo FROM TAB_ListiniRows "
                                            "WHERE CodListino = :l ORDER BY CodArt",
                                            {{"l", listino}});
        for (; !rs->Eof(); rs->MoveNext())
            r << rs->testo("CodArt") + "/" + rs->testo("Descrizione") + "/" + rs->testo("Importo");
        return r;
    }

    // Rename the first row's item (a key cell) and type its price with a point, remove the
    // middle row, append two rows.
    void modifica(Finestra& f) {
        f.w.show();
        tab.UnlockRighe(&f.w);
        FlexGrid* g = f.fg1;
        g->setRow(1);
        g->setCol(g->ColIndex("articolo"));
        digita(g, "A09");
        g->setCol(g->ColIndex("Importo"));
        digita(g, "12.5");
        EXPECT_EQ(g->TextMatrix(1, g->ColIndex("Importo")), "12,5");
        g->RemoveItem(2);
        for (const char* art : {"N01", "N02"}) {
            g->AddItem();
            const int r = g->Rows() - 1;
            g->setTextMatrix(r, g->ColIndex("Tipo"), "1");
            g->setTextMatrix(r, g->ColIndex("Articolo"), art);
            g->setTextMatrix(r, g->ColIndex("Descrizione"), QStringLiteral("Nuovo %1").arg(art));
            g->setTextMatrix(r, g->ColIndex("Importo"), "€ 1,25");
            g->setTextMatrix(r, g->ColIndex("CodListino"), "L1");
        }
    }

    QN7Tab tab;
};

TEST_P(GrigliaAssociata, ModificheInSospesoFinoAlSalvataggio) {
    Finestra f;
    carica(f);
    FlexGrid* g = f.fg1;
    ASSERT_EQ(g->Rows(), 4);
    EXPECT_EQ(g->TextMatrix(0, 1), "Articolo");
    EXPECT_TRUE(g->CellFontBold(0, 1));
    EXPECT_EQ(g->CellAlignment(0, 1), FlexGrid::flexAlignCenterCenter);
    EXPECT_EQ(g->TextMatrix(1, g->ColIndex("Importo")), "10,5");

    modifica(f);
    EXPECT_EQ(righe(),
              (QStringList{"A01/Vite/10,5", "A02/Dado/2", "S01/Montaggio/30"})); // nothing written yet

    {
        Transazione t(form.parametri()); // the window's save
        f.adodc1->UpdateBatch();
        t.conferma();
    }
    EXPECT_EQ(righe(),
              (QStringList{"A09/Vite/12,5", "N01/Nuovo N01/1,25", "N02/Nuovo N02/1,25", "S01/Montaggio/30"}));
    EXPECT_EQ(righe("L2"), (QStringList{"A01/Vite/9"}));
    EXPECT_FALSE(f.adodc1->Recordset()->modificheInSospeso());
}

TEST_P(GrigliaAssociata, RigheAggiunteInsiemeComeUnaAUna) {
    // Rows appended in one step hold what AddItem, Row and ValueMatrix give one row at a time,
    // on a bound grid (pending records, written by the save) and on an unbound one; the last
    // becomes the current row, the column stays.
    const QList<QVector<QVariant>> nuove = {
        {1, "N01", "Uno", 1.234, QVariant(), 0, "L1"},
        {2, "N02", QVariant(QMetaType(QMetaType::QString)), 1234.5, 0, 0, "L1", "fuori dalla griglia"},
        {1, "N03", {}, {}, {}, {}, "L1"}};
    Finestra f, g;
    carica(f);
    carica(g);
    QWidget w;
    FlexGrid* libera = grigliaLibera(&w, 4, 7);
    FlexGrid* liberaUnaAUna = grigliaLibera(&w, 4, 7);
    for (FlexGrid* x : {f.fg1, g.fg1, libera, liberaUnaAUna}) {
        x->setRow(1);
        x->setCol(2);
    }
    QList<QList<int>> spostamenti;
    QObject::connect(f.fg1, &FlexGrid::AfterRowColChange,
                     [&](int vr, int vc, int r, int c) { spostamenti << QList<int>{vr, vc, r, c}; });
    f.fg1->aggiungiRighe(nuove);
    libera->aggiungiRighe(nuove);
    for (FlexGrid* x : {g.fg1, liberaUnaAUna})
        for (const QVector<QVariant>& riga : nuove) {
            x->AddItem();
            x->setRow(x->Rows() - 1);
            for (int c = 0; c < riga.size() && c < x->Cols(); ++c)
                if (riga[c].isValid() && !riga[c].isNull())
                    x->setValueMatrix(x->Rows() - 1, c, riga[c]);
        }
    f.fg1->aggiungiRighe({}); // nothing to add: nothing moves
    EXPECT_EQ(spostamenti, (QList<QList<int>>{{1, 2, 6, 2}}));
    for (auto [insieme, unaAUna] : {std::pair{f.fg1, g.fg1}, std::pair{libera, liberaUnaAUna}}) {
        ASSERT_EQ(insieme->Rows(), unaAUna->Rows());
        EXPECT_EQ(insieme->Row(), insieme->Rows() - 1);
        EXPECT_EQ(insieme->Col(), 2);
        for (int r = 1; r < insieme->Rows(); ++r)
            for (int c = 0; c < insieme->Cols(); ++c)
                EXPECT_EQ(insieme->TextMatrix(r, c), unaAUna->TextMatrix(r, c)) << r << "," << c;
    }
    EXPECT_EQ(f.fg1->TextMatrix(4, 3), "1,234");
    EXPECT_EQ(libera->TextMatrix(5, 3), "1234,5");
    {
        Transazione t(form.parametri());
        f.adodc1->UpdateBatch();
        t.conferma();
    }
    EXPECT_EQ(righe(), (QStringList{"A01/Vite/10,5", "A02/Dado/2", "N01/Uno/1,234", "N02//1.234,5", "N03//",
                                    "S01/Montaggio/30"}));
}

TEST_P(GrigliaAssociata, CancelBatchRiportaLeRigheCaricate) {
    Finestra f;
    carica(f);
    modifica(f);
    f.fg1->setColHidden(6, true);
    f.adodc1->CancelBatch();
    FlexGrid* g = f.fg1;
    ASSERT_EQ(g->Rows(), 4);
    EXPECT_TRUE(g->isColumnHidden(6)); // the layout stays
    QStringList mostrate;
    for (int r = 1; r < g->Rows(); ++r)
        mostrate << g->TextMatrix(r, 1) + "/" + g->TextMatrix(r, 3);
    EXPECT_EQ(mostrate, (QStringList{"A01/10,5", "A02/2", "S01/30"}));
    f.adodc1->UpdateBatch();
    EXPECT_EQ(righe(), (QStringList{"A01/Vite/10,5", "A02/Dado/2", "S01/Montaggio/30"}));
}

TEST_P(GrigliaAssociata, SalvataggioFallitoLasciaLeRigheInSospeso) {
    Finestra f;
    carica(f);
    modifica(f);
    try {
        Transazione t(form.parametri());
        f.adodc1->UpdateBatch();
        // a later step of the save fails: the whole save rolls back
        form.EseguiQuery("INSERT INTO TAB_ListiniRows (CodArt, CodListino) VALUES ('S01', 'L1')");
        t.conferma();
        FAIL() << "the duplicate row went in";
    } catch (const ErroreDatabase&) {
    }
    EXPECT_EQ(righe(), (QStringList{"A01/Vite/10,5", "A02/Dado/2", "S01/Montaggio/30"}));
    ASSERT_TRUE(f.adodc1->Recordset()->modificheInSospeso());

    // The user saves again: everything typed is still there and now lands.
    {
        Transazione t(form.parametri());
        f.adodc1->UpdateBatch();
        t.conferma();
    }
    EXPECT_EQ(righe(),
              (QStringList{"A09/Vite/12,5", "N01/Nuovo N01/1,25", "N02/Nuovo N02/1,25", "S01/Montaggio/30"}));
}

TEST_P(GrigliaAssociata, TestoNonNumericoInUnaCellaNumericaERifiutato) {
    Finestra f;
    carica(f);
    FlexGrid* g = f.fg1;
    const int importo = g->ColIndex("Importo");
    EXPECT_THROW(g->setTextMatrix(1, importo, "dieci"), ErroreApplicazione);
    EXPECT_EQ(g->TextMatrix(1, importo), "10,5");

    // Typed by the user: one plain message titled with the window's caption, and the cell keeps
    // its value, without AfterEdit. A number no column holds, and a fraction in a column of
    // whole numbers, are refused the same way.
    f.w.setWindowTitle("Articoli");
    int dopo = 0;
    QObject::connect(g, &FlexGrid::AfterEdit, [&](int, int) { ++dopo; });
    f.w.show();
    tab.UnlockRighe(&f.w);
    const QString limiti = "compreso tra -99.999.999.999,9999 e 99.999.999.999,9999";
    struct Caso {
        const char* colonna;
        const char* testo;
        QString motivo;
    };
    for (const Caso& c :
         {Caso{"Importo", "dieci", "Nella colonna Importo inserire un numero"},
          Caso{"Importo", "inf", "Nella colonna Importo inserire un numero"},
          Caso{"Importo", "1e5", "Nella colonna Importo inserire un numero"},
          Caso{"Importo", "1000000000000000", "Nella colonna Importo inserire un numero " + limiti},
          Caso{"Importo", "-100000000000", "Nella colonna Importo inserire un numero " + limiti},
          Caso{"Tipo", "1,5", "Nella colonna Tipo inserire un numero intero"}}) {
        SCOPED_TRACE(c.testo);
        const int col = g->ColIndex(c.colonna);
        const QString prima = g->TextMatrix(1, col);
        RisposteProva risposte;
        g->setRow(1);
        g->setCol(col);
        digita(g, c.testo);
        EXPECT_EQ(g->TextMatrix(1, col), prima);
        EXPECT_FALSE(g->inModifica());
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].titolo, "Articoli");
        EXPECT_EQ(risposte.richieste[0].intestazione, "Valore non valido");
        EXPECT_EQ(risposte.richieste[0].testo, c.motivo);
    }
    EXPECT_EQ(dopo, 0);
}

TEST_P(GrigliaAssociata, ScritturaImmediata) {
    Finestra f(DatiGriglia::Tipo::Immediata);
    carica(f);
    FlexGrid* g = f.fg1;
    f.w.show();
    tab.UnlockRighe(&f.w);
    g->setRow(3);
    g->setCol(g->ColIndex("Descrizione"));
    digita(g, "Assemblaggio");
    QCoreApplication::processEvents(); // the row is written once the edit's handlers are done
    EXPECT_EQ(righe(), (QStringList{"A01/Vite/10,5", "A02/Dado/2", "S01/Assemblaggio/30"}));
    g->RemoveItem(1);
    EXPECT_EQ(righe(), (QStringList{"A02/Dado/2", "S01/Assemblaggio/30"}));
}

TEST_P(GrigliaAssociata, DateEFlagScrittiComeTesto) {
    form.EseguiQuery(
        "INSERT INTO MAG_AnagLotti (CodArt, CodLotto, DataScadenza, Escludi) VALUES ('A01', 'L1', :d, 0)",
        {{"d", QDate(2026, 1, 31)}});
    Finestra f;
    tab.caricaGriglia(f.fg1, f.adodc1, "SELECT CodArt, CodLotto, DataScadenza, Escludi FROM MAG_AnagLotti",
                      {}, "Articolo,Lotto,Scadenza,Escludi", false);
    FlexGrid* g = f.fg1;
    EXPECT_EQ(g->TextMatrix(1, 2), "31/01/2026");
    EXPECT_EQ(g->TextMatrix(1, 3), "0");
    EXPECT_THROW(g->setTextMatrix(1, 2, "32/13/2026"), ErroreApplicazione);
    g->setTextMatrix(1, 2, "28/02/2027");
    g->setTextMatrix(1, 3, "1");
    f.adodc1->UpdateBatch();
    EXPECT_EQ(form.GetValore("SELECT DataScadenza FROM MAG_AnagLotti", "DataScadenza").toDate(),
              QDate(2027, 2, 28));
    EXPECT_EQ(form.GetValore("SELECT Escludi FROM MAG_AnagLotti", "Escludi").toInt(), 1);
    g->setTextMatrix(1, 2, ""); // an emptied date is NULL
    f.adodc1->UpdateBatch();
    EXPECT_TRUE(form.GetValore("SELECT DataScadenza FROM MAG_AnagLotti", "DataScadenza").isNull());
}

// A date typed in a cell is read as the date box reads it: every form the box takes, the same
// dates refused.
TEST_P(GrigliaAssociata, DateScritteNelleFormeDellaCasellaData) {
    form.EseguiQuery(
        "INSERT INTO MAG_AnagLotti (CodArt, CodLotto, DataScadenza, Escludi) VALUES ('A01', 'L1', :d, 0)",
        {{"d", QDate(2026, 1, 31)}});
    Finestra f;
    f.w.setWindowTitle("Lotti");
    tab.caricaGriglia(f.fg1, f.adodc1, "SELECT CodArt, CodLotto, DataScadenza, Escludi FROM MAG_AnagLotti",
                      {}, "Articolo,Lotto,Scadenza,Escludi", false);
    FlexGrid* g = f.fg1;
    f.w.show();
    tab.UnlockRighe(&f.w);
    struct Caso {
        const char* testo;
        QDate attesa; // invalid: refused
    };
    for (const Caso& c : {Caso{"28.02.2027", QDate(2027, 2, 28)}, Caso{"1-3-2027", QDate(2027, 3, 1)},
                          Caso{"15032027", QDate(2027, 3, 15)}, Caso{"28/2/27", QDate(2027, 2, 28)},
                          Caso{"5/4/2027", QDate(2027, 4, 5)}, Caso{"29.02.27", {}}, Caso{"31042027", {}},
                          Caso{"28/02-2027", {}}}) {
        SCOPED_TRACE(c.testo);
        const QString prima = g->TextMatrix(1, 2);
        RisposteProva risposte;
        g->setRow(1);
        g->setCol(2);
        digita(g, c.testo);
        if (c.attesa.isValid()) {
            EXPECT_TRUE(risposte.richieste.isEmpty());
            EXPECT_EQ(g->TextMatrix(1, 2), c.attesa.toString("dd/MM/yyyy"));
        } else {
            ASSERT_EQ(risposte.richieste.size(), 1);
            EXPECT_EQ(risposte.richieste[0].testo,
                      "Nella colonna Scadenza inserire una data esistente (gg/mm/aaaa)");
            EXPECT_EQ(g->TextMatrix(1, 2), prima);
        }
    }
    f.adodc1->UpdateBatch();
    EXPECT_EQ(form.GetValore("SELECT DataScadenza FROM MAG_AnagLotti", "DataScadenza").toDate(),
              QDate(2027, 4, 5));
}

MOTORI_PROVA(GrigliaAssociata);

// ---------------------------------------------------------------- QN7Tab

class Tab : public GrigliaAssociata {};

TEST_P(Tab, ChiaviPiuCortePiuLungheOVuote) {
    Finestra f;
    const QString sql =
        "SELECT CodArt, Descrizione, Importo FROM TAB_ListiniRows WHERE CodListino = :l ORDER BY CodArt";
    f.w.setProperty("TABFormSQL", sql);
    f.w.setProperty("TABFormParametri", QVariantMap{{"l", "L1"}});

    // Fewer entries than columns: the headings before the missing one are set, then error 9.
    f.w.setProperty("TABColsFormName", "Codice,Descrizione");
    try {
        tab.LoadFormTable(&f.w, false);
        FAIL() << "no error";
    } catch (const ErroreApplicazione& e) {
        EXPECT_EQ(e.numero(), 9);
    }
    EXPECT_EQ(f.fg1->TextMatrix(0, 1), "Descrizione");
    EXPECT_EQ(f.fg1->ColIndex("codice"), 0);
    EXPECT_EQ(f.fg1->TextMatrix(0, 2).toLower(), "importo"); // the query's own name

    // More entries: the first ones are used.
    f.w.setProperty("TABColsFormName", "Codice,Descrizione,Prezzo,Extra,Altro");
    tab.LoadFormTable(&f.w, false);
    EXPECT_EQ(f.fg1->Cols(), 3);
    EXPECT_EQ(f.fg1->TextMatrix(0, 2), "Prezzo");
    EXPECT_EQ(f.fg1->ColIndex("Extra"), -1);

    // Empty: the query's own names, no keys, no sizing.
    f.w.setProperty("TABColsFormName", "");
    const int larghezza = f.fg1->columnWidth(2);
    f.fg1->setColumnWidth(2, larghezza + 77);
    tab.LoadFormTable(&f.w, false);
    EXPECT_EQ(f.fg1->TextMatrix(0, 0).toLower(), "codart");
    EXPECT_EQ(f.fg1->ColIndex("Codice"), -1);
    EXPECT_EQ(f.fg1->columnWidth(2), larghezza + 77);
}

TEST_P(Tab, SoloFormatNonRileggeLaQuery) {
    Finestra f;
    carica(f);
    f.fg1->setTextMatrix(1, 2, "cambiata");
    f.fg1->AddItem();
    form.EseguiQuery("DELETE FROM TAB_ListiniRows");
    f.w.setProperty("TABFormSQL", "SELECT questa query non va");
    f.w.setProperty("TABColsFormName", "T,A,D,I,S1,S2,L");
    tab.LoadFormTable(&f.w, true);
    EXPECT_EQ(f.fg1->Rows(), 5);
    EXPECT_EQ(f.fg1->TextMatrix(1, 2), "cambiata");
    EXPECT_EQ(f.fg1->TextMatrix(0, 1), "A");
    EXPECT_EQ(f.fg1->ColIndex("d"), 2);
    EXPECT_TRUE(f.adodc1->Recordset()->modificheInSospeso());
}

TEST_P(Tab, RiletturaDellaStessaQueryComeUnaLetturaNuova) {
    // Reading the same query again with other values (a window stepping to another record)
    // leaves the grid as a fresh load would: the new rows, the current cell on the first one,
    // cell formats and hidden columns gone, the headings set again; fewer and more rows alike.
    Finestra f;
    carica(f);
    f.w.show();
    FlexGrid* g = f.fg1;
    QList<std::pair<int, int>> spostamenti;
    QObject::connect(g, &FlexGrid::AfterRowColChange,
                     [&](int, int, int r, int c) { spostamenti << std::pair{r, c}; });
    for (const char* listino : {"L2", "L1", "L3"}) {
        g->setRow(g->Rows() - 1);
        g->setCol(2);
        g->setCellFontBold(1, 2, true);
        g->setColHidden(3, true);
        spostamenti.clear();
        f.w.setProperty("TABFormParametri", QVariantMap{{"l", listino}});
        tab.LoadFormTable(&f.w, false);

        Finestra nuova;
        carica(nuova);
        nuova.w.setProperty("TABFormParametri", QVariantMap{{"l", listino}});
        tab.LoadFormTable(&nuova.w, false);
        ASSERT_EQ(g->Rows(), nuova.fg1->Rows()) << listino;
        for (int r = 0; r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c) {
                EXPECT_EQ(g->TextMatrix(r, c), nuova.fg1->TextMatrix(r, c)) << listino << " " << r << "," << c;
                EXPECT_EQ(g->CellFontBold(r, c), r == 0) << listino << " " << r << "," << c;
            }
        EXPECT_FALSE(g->ColHidden(3)) << listino;
        EXPECT_EQ(g->Row(), g->Rows() > 1 ? 1 : -1) << listino;
        if (g->Rows() > 1) {
            EXPECT_EQ(g->Col(), 0) << listino;
            EXPECT_EQ(spostamenti, (QList<std::pair<int, int>>{{1, 0}})) << listino;
        }
    }
}

TEST_P(Tab, MoveGridVistaAlternataEBlocco) {
    Finestra f;
    carica(f);
    FlexGrid* g = f.fg1;
    const int ultima = g->Rows() - 1;
    struct Caso {
        int da;
        const char* direzione;
        int a;
    };
    for (const Caso& c :
         {Caso{1, "successivo", 1}, Caso{2, "successivo", 1}, Caso{ultima, "precedente", ultima},
          Caso{1, "precedente", 2}, Caso{2, "Successivo", 2}, Caso{2, "altro", 2}}) {
        g->setRow(c.da);
        tab.MoveGrid(&f.w, c.direzione);
        EXPECT_EQ(g->Row(), c.a) << c.da << " " << c.direzione;
    }

    const uint primo = g->BackColorAlternate();
    tab.VistaAlternata(&f.w);
    EXPECT_NE(g->BackColorAlternate(), primo);
    EXPECT_EQ(g->palette().color(QPalette::AlternateBase), QColor(0, 255, 0));
    tab.VistaAlternata(&f.w);
    EXPECT_EQ(g->BackColorAlternate(), primo);

    tab.UnlockRighe(&f.w);
    EXPECT_EQ(g->Editable(), 2);
    EXPECT_EQ(g->SelectionMode(), 0);
    tab.BloccoRighe(&f.w);
    EXPECT_EQ(g->Editable(), 0);
    EXPECT_EQ(g->SelectionMode(), 1);

    QWidget senza;
    EXPECT_THROW(tab.MoveGrid(&senza, "successivo"), ErroreApplicazione);
    EXPECT_THROW(tab.BloccoRighe2(&f.w), ErroreApplicazione); // no Fg2
}

TEST_P(Tab, LoadGRIDList) {
    form.EseguiQuery("DELETE FROM TAB_TipologiePagamento");
    const QString sql = "SELECT IDTipologiaPagamento, Descrizione FROM TAB_TipologiePagamento "
                        "ORDER BY IDTipologiaPagamento";
    EXPECT_EQ(tab.LoadGRIDList(sql, "IDTipologiaPagamento", "Descrizione"), "");
    form.EseguiQuery(
        "INSERT INTO TAB_TipologiePagamento (IDTipologiaPagamento, Descrizione) VALUES (1, 'Contanti')");
    form.EseguiQuery(
        "INSERT INTO TAB_TipologiePagamento (IDTipologiaPagamento, Descrizione) VALUES (2, 'Bonifico')");
    EXPECT_EQ(tab.LoadGRIDList(sql, "IDTipologiaPagamento", "Descrizione"), "#1;Contanti|#2;Bonifico|");
    EXPECT_THROW(tab.LoadGRIDList(sql, "IDTipologiaPagamento", "Manca"), ErroreApplicazione);
}

MOTORI_PROVA(Tab);

// ---------------------------------------------------------------- lists read a page at a time

class ElencoLungo : public ProvaDatabase {
protected:
    void SetUp() override {
        ProvaDatabase::SetUp();
        tab.impostaParametri(db->parametri());
        form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) "
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :quante) "
                         "SELECT i, 'Ditta ' || i, 1 FROM n",
                         {{"quante", 1000}});
    }
    void carica(Finestra& f, const QString& sql, const QString& colonne, const QVariantMap& p = {}) {
        f.w.setProperty("TABSQL", sql);
        f.w.setProperty("TABColsName", colonne);
        f.w.setProperty("TABParametri", p);
        tab.LoadTable(&f.w);
    }
    QN7Tab tab;
};

TEST_P(ElencoLungo, PrimaPaginaSubitoPoiAlloScorrere) {
    Finestra f(DatiGriglia::Tipo::SolaLettura);
    carica(f,
           "SELECT RagioneSociale, Citta, IDAnagrafica FROM TAB_Anagrafiche WHERE Cliente = :c ORDER BY "
           "IDAnagrafica",
           "Ragione sociale,Città,Codice", {{"c", 1}});
    FlexGrid* g = f.fg1;
    EXPECT_TRUE(g->isVisibleTo(&f.w));
    ASSERT_NE(g->elenco(), nullptr);
    EXPECT_EQ(g->Rows(), ElencoPaginato::Pagina + 1);
    EXPECT_EQ(g->elenco()->conteggio(), 1000);
    const int codice = g->ColIndex("codice");
    EXPECT_EQ(g->TextMatrix(1, codice), "1");

    f.w.show();
    g->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(g->Rows(), ElencoPaginato::Pagina + 1);

    // Moving to a row not read yet reads up to it.
    g->setRow(650);
    EXPECT_EQ(g->TextMatrix(650, codice), "650");
    EXPECT_THROW(g->setRow(1001), ErroreApplicazione);
    EXPECT_EQ(g->Rows(), 1001);
    EXPECT_EQ(g->TextMatrix(1000, 0), "Ditta 1000");

    // A sort asks the database again and starts from its first page.
    g->Sort(codice, false);
    EXPECT_EQ(g->TextMatrix(1, codice), "1000");
    EXPECT_EQ(g->Rows(), ElencoPaginato::Pagina + 1);
    form.EseguiQuery("UPDATE TAB_Anagrafiche SET RagioneSociale = NULL WHERE IDAnagrafica = 500");
    tab.LoadTable(&f.w);
    g->Sort(0, true);
    EXPECT_EQ(g->TextMatrix(1, codice), "500"); // empty names first
    EXPECT_EQ(g->TextMatrix(2, 0), "Ditta 1");
    // The export copy holds every row in the query's order.
    EXPECT_EQ(f.adodc1->Recordset()->RecordCount(), 1000);
}

TEST_P(ElencoLungo, ValoriLegatiAncheConDueAcapoEVirgolette) {
    Finestra f(DatiGriglia::Tipo::SolaLettura);
    carica(f,
           "SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE Cliente = :c AND IDAnagrafica <= :max "
           "AND LOWER(RagioneSociale) LIKE LOWER(:v) AND RagioneSociale <> 'a:b' AND IDAnagrafica > :min - 1 "
           "ORDER BY IDAnagrafica",
           "Codice", {{"c", 1}, {"max", 150}, {"v", "DITTA 1%"}, {"min", 1}});
    EXPECT_EQ(f.fg1->elenco()->conteggio(), 62); // 1, 10-19, 100-150
    f.fg1->elenco()->caricaTutto();
    EXPECT_EQ(f.fg1->Rows(), 63);
    EXPECT_EQ(f.fg1->TextMatrix(62, 0), "150");

    f.w.setProperty("TABSQL", "SELECT IDAnagrafica FROM TabellaInesistente");
    EXPECT_THROW(tab.LoadTable(&f.w), ErroreDatabase);
    EXPECT_EQ(f.fg1->Rows(), 63); // the grid keeps what it showed
}

TEST_P(ElencoLungo, UnElencoApertoNonTrattieneISalvataggi) {
    Finestra f(DatiGriglia::Tipo::SolaLettura);
    carica(f, "SELECT IDAnagrafica FROM TAB_Anagrafiche ORDER BY IDAnagrafica", "Codice");
    ASSERT_FALSE(f.fg1->elenco()->completo());

    // Another workstation saves while the list is open, then this one does.
    QN7Form altra;
    altra.impostaParametri(db->altraPostazione("altro"));
    {
        Transazione t(altra.parametri());
        altra.EseguiQuery(
            "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale) VALUES (5001, 'Altra')");
        t.conferma();
    }
    {
        Transazione t(form.parametri());
        form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale) VALUES (5002, 'Mia')");
        t.conferma();
    }
    EXPECT_EQ(altra.GetTesto("SELECT COUNT(*) AS N FROM TAB_Anagrafiche WHERE IDAnagrafica > 5000", "N"),
              "2");

    // A list opened now sees both rows, though the first one is still reading.
    Finestra seconda(DatiGriglia::Tipo::SolaLettura);
    carica(seconda, "SELECT IDAnagrafica FROM TAB_Anagrafiche ORDER BY IDAnagrafica", "Codice");
    seconda.fg1->elenco()->caricaTutto();
    EXPECT_EQ(seconda.fg1->Rows(), 1003);
    EXPECT_EQ(seconda.fg1->TextMatrix(1002, 0), "5002");
    // The first shows the rows as they were when it was read.
    f.fg1->elenco()->caricaTutto();
    EXPECT_EQ(f.fg1->Rows(), 1001);
}

// A query the engine refuses fails alone, with another list still reading and with none: the
// other list reads on, a new one opens, and no transaction is left open to hold a save.
TEST_P(ElencoLungo, UnaQueryRifiutataNonFermaGliAltriElenchi) {
    const QString sql = "SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica >= :da ORDER BY IDAnagrafica";
    for (const bool altroAperto : {true, false}) {
        SCOPED_TRACE(altroAperto ? "another list open" : "no other list");
        ElencoPaginatoPtr primo = ElencoPaginato::apri(db->parametri(), sql, {{"da", 1}});
        if (!altroAperto)
            primo->caricaTutto();
        ASSERT_EQ(primo->completo(), !altroAperto);
        EXPECT_THROW(ElencoPaginato::apri(db->parametri(), "SELECT IDAnagrafica FROM TabellaInesistente"),
                     ErroreDatabase);
        EXPECT_THROW(ElencoPaginato::apri(db->parametri(), "SELECT Manca FROM TAB_Anagrafiche WHERE IDAnagrafica > :da",
                                          {{"da", 1}}),
                     ErroreDatabase);
        // PostgreSQL refuses a value of the wrong type only once it is bound.
        if (GetParam() == Motore::PostgreSQL) {
            EXPECT_THROW(ElencoPaginato::apri(db->parametri(), sql, {{"da", "non un numero"}}), ErroreDatabase);
        }
        ElencoPaginatoPtr secondo = ElencoPaginato::apri(db->parametri(), sql, {{"da", 901}});
        primo->caricaTutto();
        secondo->caricaTutto();
        EXPECT_EQ(primo->righeCaricate(), 1000);
        ASSERT_EQ(secondo->righeCaricate(), 100);
        EXPECT_EQ(secondo->valore(0, 0).toInt(), 901);
        // A save goes through while nothing is left reading.
        form.EseguiQuery("UPDATE TAB_Anagrafiche SET Citta = 'Roma' WHERE IDAnagrafica = 1");
    }
}

// Collects the warnings the program logs while it lives.
class AvvisiRaccolti {
public:
    AvvisiRaccolti() {
        s_testi = &testi;
        m_prima = qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& m) {
            if (tipo != QtDebugMsg && s_testi)
                *s_testi << m;
        });
    }
    ~AvvisiRaccolti() {
        qInstallMessageHandler(m_prima);
        s_testi = nullptr;
    }
    QStringList testi;

private:
    static inline QStringList* s_testi = nullptr;
    QtMessageHandler m_prima = nullptr;
};

// On PostgreSQL the lists' connection is prepared while the company opens. A list asked for at
// once stops that preparation and finds the lists' settings in place (sorting allowed, no
// compiling); once the program is idle the preparation runs again, to its end on the company's
// schema (nothing reported), and the next list finds the same settings.
TEST_P(ElencoLungo, LaConnessioneDegliElenchiPreparataSenzaErrori) {
    if (GetParam() != Motore::PostgreSQL)
        GTEST_SKIP() << "the preparation reads the PostgreSQL catalog";
    const ParametriConnessione p = db->altraPostazione("elenchi");
    const QString sql = "SELECT current_setting('enable_sort') AS s, current_setting('jit') AS j, COUNT(*) AS n "
                        "FROM TAB_Anagrafiche WHERE RagioneSociale LIKE :r";
    const auto controlla = [&] {
        AvvisiRaccolti avvisi;
        ElencoPaginatoPtr e = ElencoPaginato::apri(p, sql, {{"r", "Ditta 1%"}});
        EXPECT_TRUE(avvisi.testi.isEmpty()) << avvisi.testi.join('\n').toStdString();
        ASSERT_EQ(e->righeCaricate(), 1);
        EXPECT_EQ(e->valore(0, 0).toString(), "on");
        EXPECT_EQ(e->valore(0, 1).toString(), "off");
        EXPECT_EQ(e->valore(0, 2).toInt(), 112); // 1, 10-19, 100-199, 1000
    };
    Connessioni::apri(p);
    controlla();
    // Idle: the preparation is sent again; it has ended when the lists' server process is idle
    // with it as its last statement.
    QCoreApplication::processEvents();
    const auto finita = [&] {
        QSqlQuery q = Sql::esegui(Connessioni::apri(p),
                                  QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                                 "current_database() AND pid <> pg_backend_pid() AND state = 'idle' "
                                                 "AND query LIKE :q"),
                                  {{"q", "DO $$ DECLARE t text; i record;%"}});
        return q.next() && q.value(0).toInt() > 0;
    };
    QElapsedTimer t;
    t.start();
    while (!finita() && t.elapsed() < 20000)
        QThread::msleep(5);
    EXPECT_TRUE(finita());
    controlla();
    Connessioni::chiudi(p);
}

TEST_P(ElencoLungo, TabelleDiLavoroLetteSullaConnessioneDellaFinestra) {
    form.EseguiQuery("INSERT INTO Temp_SituazLotti (CodArt, CodLotto, Qta) VALUES ('A', 'L1', 3)");
    form.EseguiQuery("INSERT INTO Temp_SituazLotti (CodArt, CodLotto, Qta) VALUES ('A', 'L2', 4)");
    Finestra f(DatiGriglia::Tipo::SolaLettura);
    carica(f, "SELECT CodLotto, Qta FROM Temp_SituazLotti WHERE CodArt = :a ORDER BY CodLotto",
           "CodLotto,Qta", {{"a", "A"}});
    ASSERT_EQ(f.fg1->Rows(), 3);
    EXPECT_EQ(f.fg1->TextMatrix(2, 0), "L2");
    EXPECT_EQ(f.fg1->TextMatrix(2, 1), "4");
}

// Every cell of a list read page by page is the value the same query gives read at once: the
// same type and value for numbers, texts, flags, dates, times and NULLs, across the blocks the
// list keeps its rows in and across its pages.
TEST_P(ElencoLungo, OgniCellaComeLettaDallaQuery) {
    form.EseguiQuery(
        "INSERT INTO VEN_Head (IDDoc, TipoDocumento, DataDocumento, NumeroDocumento, Commento, TotDocumento, "
        "Chiuso) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :quante) "
        "SELECT i, 4, :d, 'N' || i, CASE WHEN i % 3 = 0 THEN NULL ELSE 'Nota ' || i END, i * 1.25 - 7, "
        "i % 2 FROM n",
        {{"quante", 1300}, {"d", QDate(2026, 2, 28)}});
    form.EseguiQuery("UPDATE VEN_Head SET RiservataIl = :ora WHERE IDDoc % 5 = 0",
                     {{"ora", QDateTime(QDate(2026, 3, 1), QTime(10, 30, 5))}});
    form.EseguiQuery("UPDATE VEN_Head SET DataEvasione = :d WHERE IDDoc % 7 = 0", {{"d", QDate(2026, 3, 2)}});
    const QString sql = "SELECT IDDoc, NumeroDocumento, Commento, TotDocumento, Chiuso, RiservataIl, DataEvasione, "
                        "DataDocumento, IDBanca, IDDoc * 3000000000 AS Grande, '' AS Vuota FROM VEN_Head WHERE TipoDocumento = "
                        ":t ORDER BY IDDoc";
    ElencoPaginatoPtr e = ElencoPaginato::apri(db->parametri(), sql, {{"t", 4}});
    e->caricaFinoA(700);
    e->caricaTutto();
    ASSERT_EQ(e->righeCaricate(), 1300);

    QSqlDatabase c = Connessioni::apri(db->parametri());
    QSqlQuery q = Sql::esegui(c, sql, {{"t", 4}});
    const bool sqlite = db->parametri().motore() == Motore::SQLite;
    const int colonne = q.record().count();
    const QVector<QByteArray> dichiarati = sqlite ? ValoriSql::tipiDichiaratiSQLite(q, colonne) : QVector<QByteArray>();
    for (int r = 0; q.next(); ++r)
        for (int col = 0; col < colonne; ++col) {
            const QVariant atteso = ValoriSql::leggi(q, col, sqlite, dichiarati);
            const QVariant letto = e->valore(r, col);
            ASSERT_EQ(letto.typeId(), atteso.typeId()) << "row " << r << " column " << col;
            ASSERT_EQ(letto.isNull(), atteso.isNull()) << "row " << r << " column " << col;
            ASSERT_EQ(letto, atteso) << "row " << r << " column " << col;
        }
    EXPECT_EQ(e->valore(1299, 1).toString(), "N1300");
    EXPECT_EQ(e->valore(1299, 10), QVariant(QString("")));
    EXPECT_EQ(e->valore(1300, 0), QVariant());
}

MOTORI_PROVA(ElencoLungo);

} // namespace

// Readable QString values in failure messages.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
