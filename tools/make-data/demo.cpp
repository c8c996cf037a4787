/*
 * Builds a sample profile in the given save folder: a tree of science topics with index terms,
 * quiz questions, pictograms and one text document. Two static tables hold the content, and an
 * object's position in the first is the key by which the questions, the Newton constant and the
 * list of ids refer to it. writeDemoProfile copies the template database into a temporary folder,
 * works out the ids, fills the database, then adds the pictures and the document. Renaming the
 * folder to its final name comes last, and a failure before that throws and removes the folder.
 */
#include "make-data/demo.h"
#include "make-data/generator.h"
#include "make-data/pictures.h"

#include "platform/errors.h"
#include "platform/filereader.h"
#include "platform/filewriter.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/schema.h"

#include <QDir>
#include <QPainter>
#include <array>
#include <map>
#include <vector>

namespace orv::data {

namespace {

// One node of the sample tree. The texts are pointers to string literals, which live as long as
// the program, so nothing here owns or frees them.
struct DemoObject {
    int parent; // index in the list; -1 for the root
    // Slot on the parent that leads to this object. With the parent's id it yields this object's
    // own id, so two children of one parent must not share a number. The root's 0 is never read.
    int connection;
    const char16_t* name;
    Motif motif;
    std::vector<const char16_t*> terms;
};

// Parents come before their children; the root's children take connections 1..6, every
// other object's take 2..6, because connection 1 of a non-root object is its parent.
const std::vector<DemoObject>& demoTree() {
    // Positions matter outside this table: parent, DemoQuestion::object and NewtonObject all hold
    // them. A row added in the middle shifts every later one, so append new rows at the end or
    // renumber all three. The list is built on the first call and lives until exit, so callers may
    // keep the reference.
    static const std::vector<DemoObject> tree = {
        /* 0 */ {-1,
                 0,
                 u"Естественные науки",
                 Motif::Science,
                 {u"Естествознание", u"Наука", u"Природа"}},
        /* 1 */ {0, 1, u"Физика", Motif::Physics, {u"Физика", u"Материя", u"Энергия"}},
        /* 2 */ {0, 2, u"Химия", Motif::Chemistry, {u"Химия", u"Вещество", u"Химическая реакция"}},
        /* 3 */ {0, 3, u"Биология", Motif::Biology, {u"Биология", u"Жизнь", u"Клетка"}},
        /* 4 */
        {0, 4, u"Астрономия", Motif::Astronomy, {u"Астрономия", u"Небесное тело", u"Телескоп"}},
        /* 5 */ {0, 5, u"География", Motif::Geography, {u"География", u"Карта", u"Материк"}},
        /* 6 */
        {0, 6, u"Геология", Motif::Geology, {u"Геология", u"Горная порода", u"Земная кора"}},
        /* 7 */ {1, 2, u"Механика", Motif::Mechanics, {u"Механика", u"Движение", u"Сила"}},
        /* 8 */ {1, 3, u"Оптика", Motif::Optics, {u"Оптика", u"Свет", u"Преломление"}},
        /* 9 */
        {1,
         4,
         u"Электричество",
         Motif::Electricity,
         {u"Электричество", u"Электрический ток", u"Заряд"}},
        /* 10 */
        {7,
         2,
         u"Законы Ньютона",
         Motif::Newton,
         {u"Инерция", u"Второй закон Ньютона", u"Действие и противодействие"}},
        /* 11 */
        {2,
         2,
         u"Неорганическая химия",
         Motif::Inorganic,
         {u"Неорганическая химия", u"Соль", u"Кристаллическая решётка"}},
        /* 12 */
        {2,
         3,
         u"Органическая химия",
         Motif::Organic,
         {u"Органическая химия", u"Углерод", u"Бензол"}},
        /* 13 */ {3, 2, u"Ботаника", Motif::Botany, {u"Ботаника", u"Растение", u"Фотосинтез"}},
        /* 14 */ {3, 3, u"Зоология", Motif::Zoology, {u"Зоология", u"Животное"}},
        /* 15 */ {3, 4, u"Генетика", Motif::Genetics, {u"Генетика", u"ДНК", u"Наследственность"}},
        /* 16 */
        {4,
         2,
         u"Солнечная система",
         Motif::SolarSystem,
         {u"Солнечная система", u"Солнце", u"Орбита"}},
        /* 17 */ {4, 3, u"Звёзды", Motif::Stars, {u"Звезда", u"Созвездие"}},
        /* 18 */ {4, 4, u"Галактики", Motif::Galaxies, {u"Галактика", u"Млечный Путь"}},
        /* 19 */ {16, 2, u"Луна", Motif::Moon, {u"Луна", u"Спутник", u"Кратер"}},
        /* 20 */ {16, 3, u"Марс", Motif::Mars, {u"Марс", u"Красная планета"}},
        /* 21 */ {5, 2, u"Горы", Motif::Mountains, {u"Горы", u"Вершина"}},
        /* 22 */ {5, 3, u"Океаны", Motif::Oceans, {u"Океан", u"Течение", u"Волна"}},
        /* 23 */ {6, 2, u"Минералы", Motif::Minerals, {u"Минерал", u"Кварц"}},
        /* 24 */ {6, 3, u"Вулканы", Motif::Volcanoes, {u"Вулкан", u"Лава", u"Извержение"}},
    };
    return tree;
}

struct Wording {
    const char16_t* question;
    std::array<const char16_t*, 4> answers;
    // Counts from 1, not 0: in the first question below, 3 means answers[2], "В ньютонах". It is
    // stored in the database unchanged.
    int correct;
};
// One row of the Questions table. The first wording fills the columns ending in _F and the second
// those ending in _S; each brings its own answers in its own order, hence its own correct number.
struct DemoQuestion {
    int object;
    Wording first, second;
};

// The order of entries counts within one object, because fillDatabase numbers the questions as it
// meets them. Entries of different objects could be interleaved without changing any number.
const std::vector<DemoQuestion>& demoQuestions() {
    static const std::vector<DemoQuestion> questions = {
        {1,
         {u"В каких единицах измеряют силу?",
          {u"В джоулях", u"В ваттах", u"В ньютонах", u"В паскалях"},
          3},
         {u"Единица силы в системе СИ — это…", {u"ньютон", u"джоуль", u"паскаль", u"ватт"}, 1}},
        {1,
         {u"Что из перечисленного — физическое явление?",
          {u"Горение бумаги", u"Плавление льда", u"Ржавление железа", u"Скисание молока"},
          2},
         {u"Какое явление не меняет состава вещества?",
          {u"Ржавление железа", u"Горение дерева", u"Скисание молока", u"Кипение воды"},
          4}},
        {10,
         {u"Что утверждает первый закон Ньютона?",
          {u"Тело сохраняет покой или равномерное прямолинейное движение, пока на него не "
           u"действуют другие тела",
           u"Сила равна произведению массы на ускорение",
           u"Сила действия равна силе противодействия", u"Все тела притягиваются друг к другу"},
          1},
         {u"Как называется свойство тела сохранять свою скорость, когда на него не действуют "
          u"другие тела?",
          {u"Упругость", u"Инерция", u"Трение", u"Плотность"},
          2}},
        {10,
         {u"Какой формулой выражается второй закон Ньютона?",
          {u"E = mc²", u"p = mv", u"F = ma", u"A = Fs"},
          3},
         {u"Как связаны сила F, масса m и ускорение a?",
          {u"F = m / a", u"F = ma", u"F = a / m", u"F = m + a"},
          2}},
        {10,
         {u"С какой силой второе тело действует на первое, если первое действует на него с силой "
          u"F?",
          {u"С силой F, направленной так же", u"С силой 2F",
           u"С силой F, направленной противоположно", u"Ни с какой"},
          3},
         {u"О чём говорит третий закон Ньютона?",
          {u"О всемирном тяготении", u"О равенстве действия и противодействия",
           u"О сохранении энергии", u"Об инерции"},
          2}},
        {2,
         {u"Какова химическая формула воды?", {u"CO2", u"H2O", u"O2", u"NaCl"}, 2},
         {u"Из каких элементов состоит молекула воды?",
          {u"Из углерода и кислорода", u"Из натрия и хлора", u"Из азота и водорода",
           u"Из водорода и кислорода"},
          4}},
        {2,
         {u"Какой элемент обозначается символом O?",
          {u"Кислород", u"Золото", u"Осмий", u"Олово"},
          1},
         {u"Каков химический символ кислорода?", {u"K", u"Ki", u"O", u"Os"}, 3}},
        {3,
         {u"Что является основной единицей строения живых организмов?",
          {u"Орган", u"Клетка", u"Ткань", u"Молекула"},
          2},
         {u"Из чего состоят все живые организмы?",
          {u"Из кристаллов", u"Из волокон", u"Из клеток", u"Из минералов"},
          3}},
        {16,
         {u"Какая планета ближе всех к Солнцу?", {u"Венера", u"Земля", u"Марс", u"Меркурий"}, 4},
         {u"Назовите первую от Солнца планету.",
          {u"Меркурий", u"Юпитер", u"Венера", u"Сатурн"},
          1}},
        {16,
         {u"Сколько планет в Солнечной системе?", {u"Семь", u"Восемь", u"Девять", u"Десять"}, 2},
         {u"Какая планета Солнечной системы самая большая?",
          {u"Сатурн", u"Земля", u"Юпитер", u"Нептун"},
          3}},
    };
    return questions;
}

// Position of "Законы Ньютона" in demoTree, the one object that gets a document. It must follow
// that row if the table is rearranged.
const int NewtonObject = 10;
// Used three times: as the heading inside the document, as the ConnectDoc1 value and as the file
// name before ".doc". The last two have to agree, which is why they share one constant.
const char16_t NewtonDocument[] = u"Законы Ньютона";

QByteArray newtonDocument() {
    // The result is RTF, although writeDemoProfile saves it under a .doc name. The heading goes in
    // first, then one string per paragraph.
    return rtfDocument(
        QString::fromUtf16(NewtonDocument),
        {QStringLiteral("Три закона Ньютона лежат в основе классической механики. Они описывают, "
                        "как движутся тела под действием сил."),
         QStringLiteral("Первый закон (закон инерции). Существуют такие системы отсчёта, в "
                        "которых тело сохраняет состояние покоя или равномерного прямолинейного "
                        "движения, пока другие тела не изменят это состояние."),
         QStringLiteral("Второй закон. Ускорение тела прямо пропорционально равнодействующей "
                        "приложенных к нему сил и обратно пропорционально его массе: F = ma."),
         QStringLiteral("Третий закон. Тела действуют друг на друга с силами, равными по "
                        "величине и противоположными по направлению."),
         QStringLiteral("Пример: когда ракета выбрасывает газы назад, газы толкают ракету "
                        "вперёд с той же силой — так работает реактивный двигатель.")});
}

// The pictogram as the pictogram editor stores it: clipped by its mask, then shrunk.
void writePictograms(const QString& objectFolder, Motif motif, const QImage& mask) {
    QImage work = paintMotif(motif);
    {
        // The inner block ends the painter before the picture is scaled or saved.
        QPainter p(&work);
        // A bitwise AND of mask and picture: white mask pixels (0xFF) keep the colour, since 0xC8
        // & 0xFF = 0xC8, and black ones (0x00) turn it black. The mask is drawn unscaled at the
        // top left corner, so it has to be made for the same level 3 as the painting.
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p.drawImage(0, 0, mask);
    }
    if (!QDir().mkpath(pictogramFolder(objectFolder)))
        throw FileError(
            QStringLiteral("Не удаётся создать папку «%1».").arg(pictogramFolder(objectFolder)));
    for (int level = 3; level >= 1; --level) {
        // Levels 2 and 1 are both scaled from the full-size picture, not from each other, so
        // smoothing losses don't add up. The aspect ratio is ignored to get exactly the size that
        // pictogramSize gives.
        const QImage picture = level == 3 ? work
                                          : work.scaled(pictogramSize(level), Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation);
        writeJpeg(picture, objectFolder, pictogramFile(objectFolder, level));
    }
}

// Works in two stages, first the objects through DataSet, then terms and questions through plain
// SQL. ids[i] must be the id of tree[i], and path must be a copy of the template, which already
// holds the root row.
void fillDatabase(const QString& profile, const QString& path, const std::vector<QString>& ids) {
    const auto& tree = demoTree();
    {
        // Objects are made as the program makes them: folder, row and both links.
        DataSet main;
        // This DataSet lives in its own block, so it is destroyed before the same file is opened
        // again below.
        main.setConnection(path);
        main.openTable();
        for (size_t i = 0; i < tree.size(); ++i) {
            // Going in table order guarantees that a parent's row exists when its child is
            // created: object 10 needs 7, which needs 1, which needs the root.
            const QString name = QString::fromUtf16(tree[i].name);
            if (i == 0) {
                if (!locateObject(main, RootObjectID))
                    throw DatabaseError(QStringLiteral("В шаблоне нет корневого объекта."));
                // The root comes with the template, so it is only renamed; creating it would make
                // no sense without a parent.
                main.edit();
                main.setField(col::ObjectName, name);
                main.post();
            } else if (CreateChild(main, profile, ids[size_t(tree[i].parent)], tree[i].connection,
                                   name) != Creation::Created) {
                // Any result other than Created stops the whole run, since later inserts rely on
                // ids[i] existing.
                throw DatabaseError(QStringLiteral("Объект «%1» уже есть.").arg(ids[i]));
            }
        }
        locateObject(main, ids[NewtonObject]);
        main.edit();
        // The name goes in without its extension; the file itself gets ".doc" in writeDemoProfile.
        main.setField(col::ConnectDoc1, QString::fromUtf16(NewtonDocument));
        main.post();
    }

    auto db = Database::open(path);
    // Terms and questions share one transaction, committed after the last insert, so they are
    // stored together or not at all.
    Transaction change(*db);
    for (size_t i = 0; i < tree.size(); ++i) {
        for (const char16_t* term : tree[i].terms) {
            Statement t(*db, QStringLiteral(
                                 "INSERT INTO AlphabeticalaIndex (ObjectID, Term) VALUES (?, ?)"));
            t.bind(1, ids[i]);
            t.bind(2, QString::fromUtf16(term));
            t.step();
        }
    }
    // Last question number used for each object. A missing entry starts at 0, so the first
    // increment gives 1: the three questions of object 10 become 1, 2 and 3, even though other
    // objects' questions surround them.
    std::map<int, int> numbers;
    for (const DemoQuestion& q : demoQuestions()) {
        Statement s(*db,
                    QStringLiteral("INSERT INTO Questions (ObjectID, NumberOfTheQuestion, "
                                   "Question_F, Answer1_F, Answer2_F, Answer3_F, Answer4_F, "
                                   "NumberOfTheCorrectAnswer_F, Question_S, Answer1_S, "
                                   "Answer2_S, Answer3_S, Answer4_S, NumberOfTheCorrectAnswer_S) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        s.bind(1, ids[size_t(q.object)]);
        s.bind(2, ++numbers[q.object]);
        // Parameters 1 and 2 are the object and the question number. Each wording then takes six
        // in a row, text, four answers and correct number: 3 to 8 for the first, 9 to 14 for the
        // second. The column list of the INSERT has to keep this order.
        int column = 3;
        for (const Wording* w : {&q.first, &q.second}) {
            s.bind(column++, QString::fromUtf16(w->question));
            for (const char16_t* answer : w->answers)
                s.bind(column++, QString::fromUtf16(answer));
            s.bind(column++, w->correct);
        }
        s.step();
    }
    change.commit();
}

// Removes a half-written profile when writing it fails.
class PartialFolder {
public:
    explicit PartialFolder(QString path) : m_path(std::move(path)) {}
    ~PartialFolder() {
        if (!m_kept)
            QDir(m_path).removeRecursively();
    }
    // Call once the folder has its final name; from then on the destructor leaves the disk alone.
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

} // namespace

// Returns false and touches nothing if the profile folder is already there, whatever it contains;
// returns true after writing a new one. Failures arrive as exceptions.
bool writeDemoProfile(const QString& saveFolder, const QString& dataFolder) {
    const QString profile = joinPath(saveFolder, DemoProfileName);
    if (folderExists(profile))
        return false;
    // Written beside the Save entries under a hidden name and renamed when complete, so an
    // interrupted run leaves no half profile that the next run would take as done.
    const QString partial = joinPath(saveFolder, QStringLiteral(".") + DemoProfileName + u'~');
    // Clears what an interrupted earlier run may have left under this name, so the new profile
    // never mixes with old files.
    QDir(partial).removeRecursively();
    if (!QDir().mkpath(partial))
        throw FileError(QStringLiteral("Не удаётся создать папку «%1».").arg(partial));
    // Declared before anything is written into the folder, so it covers every later throw. Objects
    // created after it are destroyed first.
    PartialFolder cleanup(partial);

    const QString database = joinPath(partial, DatabaseFileName);
    const QString templateFile = joinPath(dataFolder, QStringLiteral("New.bas"));
    writeFileInside(partial, database, readFile(templateFile, {MaxTemplateDatabaseBytes}));

    const auto& tree = demoTree();
    // Ids are computed here, not read back from the database. Each builds on its parent's, which
    // is already in the list because parents come first: object 10 takes ids[7] and connection 2,
    // and ids[7] came from ids[1] and connection 2.
    std::vector<QString> ids;
    for (const DemoObject& o : tree)
        ids.push_back(o.parent < 0 ? RootObjectID
                                   : childObjectId(ids[size_t(o.parent)], o.connection));
    fillDatabase(partial, database, ids);

    // One mask serves all objects, as it doesn't depend on the motif.
    const QImage mask = pictogramMask(3, true);
    for (size_t i = 0; i < tree.size(); ++i) {
        const QString folder = objectFolderIn(partial, ids[i]);
        writePictograms(folder, tree[i].motif, mask);
    }
    writeBytes(joinPath(objectFolderIn(partial, ids[NewtonObject]),
                        QString::fromUtf16(NewtonDocument) + QStringLiteral(".doc")),
               newtonDocument());

    // Both names lie in the same folder, so nothing is copied. This has to wait until fillDatabase
    // has returned and its database objects are gone, as Windows refuses to rename a folder with
    // an open file in it.
    if (!QDir().rename(partial, profile))
        throw FileError(
            QStringLiteral("Не удаётся переименовать «%1» в «%2».").arg(partial, profile));
    cleanup.keep();
    return true;
}

} // namespace orv::data
