// Translations by meaning, written for short button labels. QCoin is the game's currency name and
// stays as it is; so does Halloween, a name in every column.
#include "game/content/translations.h"

#include <algorithm>

#include "engine/render/paint.h"
#include "engine/render/texture.h"
#include "engine/ui/text.h"

namespace content {

namespace {

// One label in six languages. The English text doubles as the key by which LocalizeTexts
// recognises a label. The column order en, zh, fr, ja, pt, es is repeated in the brace list of
// TranslationTable and in the entries of LanguageFlags, so a new language or a reordering has to
// be carried through all three, and through each row.
struct Row {
  const char* en;
  const char* zh;
  const char* fr;
  const char* ja;
  const char* pt;
  const char* es;
};

// In the order of the screens: main, sandbox HUD, KillThem, titan control, shop, popups.
const Row kRows[] = {
    {"Ragdoll Sandbox", "布娃娃沙盒", "Bac à sable de pantins", "ラグドール・サンドボックス", "Caixa de areia de bonecos",
     "Caja de arena de muñecos"},
    {"PLAY", "开始", "JOUER", "プレイ", "JOGAR", "JUGAR"},
    {"KILL THEM", "消灭他们", "ÉLIMINE-LES", "やっつけろ", "ACABE COM ELES", "ACABA CON ELLOS"},
    {"Settings", "设置", "Paramètres", "設定", "Configurações", "Ajustes"},
    {"Rate", "评分", "Noter", "評価", "Avaliar", "Valorar"},
    {"Shop", "商店", "Boutique", "ショップ", "Loja", "Tienda"},
    {"PAUSED", "已暂停", "EN PAUSE", "一時停止中", "PAUSADO", "EN PAUSA"},
    {"\u25B6  Resume", "\u25B6  继续", "\u25B6  Reprendre", "\u25B6  再開", "\u25B6  Continuar", "\u25B6  Reanudar"},
    {"Actions", "动作", "Actions", "アクション", "Ações", "Acciones"},
    {"Control", "操控", "Contrôler", "操作", "Controlar", "Controlar"},
    {"Activate", "启动", "Activer", "起動", "Ativar", "Activar"},
    {"Auto Attack", "自动攻击", "Attaque auto", "自動攻撃", "Ataque automático", "Ataque automático"},
    {"Flip", "翻转", "Retourner", "反転", "Virar", "Voltear"},
    {"Follow Cam", "跟随镜头", "Caméra suivie", "追従カメラ", "Seguir câmera", "Seguir cámara"},
    {"Gravity", "重力", "Gravité", "重力", "Gravidade", "Gravedad"},
    {"Freeze", "冻结", "Geler", "凍結", "Congelar", "Congelar"},
    {"Size", "大小", "Taille", "サイズ", "Tamanho", "Tamaño"},
    {"Clean", "清洁", "Nettoyer", "きれいに", "Limpar", "Limpiar"},
    {"Walk", "行走", "Marcher", "歩く", "Andar", "Caminar"},
    {"Aim", "瞄准", "Viser", "照準", "Mirar", "Apuntar"},
    {"Tools", "工具", "Outils", "ツール", "Ferramentas", "Herramientas"},
    {"Powers", "能力", "Pouvoirs", "パワー", "Poderes", "Poderes"},
    {"Rope", "绳子", "Corde", "ロープ", "Corda", "Cuerda"},
    {"Wood", "木头", "Bois", "木材", "Madeira", "Madera"},
    {"Steel", "钢", "Acier", "鋼鉄", "Aço", "Acero"},
    {"Spring", "弹簧", "Ressort", "バネ", "Mola", "Resorte"},
    {"Bandage", "绷带", "Pansement", "包帯", "Curativo", "Venda"},
    {"Wind", "风", "Vent", "風", "Vento", "Viento"},
    {"Lightning", "闪电", "Foudre", "稲妻", "Raio", "Rayo"},
    {"Fire", "火", "Feu", "炎", "Fogo", "Fuego"},
    {"Ice", "冰", "Glace", "氷", "Gelo", "Hielo"},
    {"Water", "水", "Eau", "水", "Água", "Agua"},
    {"Laser", "激光", "Laser", "レーザー", "Laser", "Láser"},
    {"Teleport", "传送", "Téléporter", "テレポート", "Teletransporte", "Teletransporte"},
    {"Character", "角色", "Personnage", "キャラクター", "Personagem", "Personaje"},
    {"Explosives", "炸药", "Explosifs", "爆発物", "Explosivos", "Explosivos"},
    {"Firearms", "枪械", "Armes à feu", "銃器", "Armas de fogo", "Armas de fuego"},
    {"Stabbing", "刀剑", "Armes blanches", "刃物", "Armas brancas", "Armas blancas"},
    {"Vehicle", "载具", "Véhicule", "乗り物", "Veículo", "Vehículo"},
    {"Machine", "机械", "Machines", "機械", "Máquina", "Máquina"},
    {"Material", "材料", "Matériaux", "素材", "Materiais", "Materiales"},
    {"Biohazard", "生化", "Danger biologique", "バイオハザード", "Risco biológico", "Riesgo biológico"},
    {"Remove", "移除", "Retirer", "削除", "Remover", "Quitar"},
    {"Clear", "清空", "Vider", "全消去", "Limpar tudo", "Vaciar"},
    {"Home", "主页", "Accueil", "ホーム", "Início", "Inicio"},
    {"Map", "地图", "Carte", "マップ", "Mapa", "Mapa"},
    {"Pause", "暂停", "Pause", "一時停止", "Pausar", "Pausa"},
    {"Auto", "自动", "Automatique", "自動", "Automático", "Automático"},
    {"Auto\nAttack", "自动\n攻击", "Attaque\nauto", "自動\n攻撃", "Ataque\nauto", "Ataque\nauto"},
    {"Upgrade", "升级", "Améliorer", "強化", "Melhorar", "Mejorar"},
    {"Melee", "近战", "Mêlée", "近接", "Corpo a corpo", "Cuerpo a cuerpo"},
    {"Gun", "枪", "Arme", "銃", "Arma", "Arma"},
    {"Boom", "爆炸", "Explosion", "爆発", "Explosão", "Explosión"},
    {"Play", "开始", "Jouer", "プレイ", "Jogar", "Jugar"},
    {"Stop", "停止", "Arrêter", "停止", "Parar", "Detener"},
    {"Move", "移动", "Déplacer", "移動", "Mover", "Mover"},
    {"Attack", "攻击", "Attaquer", "攻撃", "Atacar", "Atacar"},
    {"Fly", "飞行", "Voler", "飛行", "Voar", "Volar"},
    {"Locked", "已锁定", "Verrouillé", "ロック中", "Bloqueado", "Bloqueado"},
    {"Back", "返回", "Retour", "戻る", "Voltar", "Volver"},
    {"Coins", "金币", "Pièces", "コイン", "Moedas", "Monedas"},
    {"Special", "特别", "Spécial", "スペシャル", "Especial", "Especial"},
    {"Free QCoin", "免费 QCoin", "QCoin gratuits", "無料 QCoin", "QCoin grátis", "QCoin gratis"},
    {"Watch a video", "观看视频", "Regarder une vidéo", "動画を見る", "Assistir a um vídeo", "Ver un vídeo"},
    {"Coming soon", "即将推出", "Bientôt", "近日公開", "Em breve", "Próximamente"},
    {"Watch a video: 10 to 29", "观看视频：10 至 29", "Regarder une vidéo : 10 à 29", "動画を見る：10〜29",
     "Assistir a um vídeo: 10 a 29", "Ver un vídeo: de 10 a 29"},
    {"Attack Range", "攻击范围", "Portée d'attaque", "攻撃範囲", "Alcance de ataque", "Alcance de ataque"},
    {"Victory!", "胜利！", "Victoire !", "勝利！", "Vitória!", "¡Victoria!"},
    {"Defeat", "失败", "Défaite", "敗北", "Derrota", "Derrota"},
    {"Do you enjoy the game?", "你喜欢这个游戏吗？", "Vous aimez le jeu ?", "このゲームは楽しいですか？",
     "Você está gostando do jogo?", "¿Te gusta el juego?"},
    {"OK", "确定", "D'accord", "はい", "Certo", "Aceptar"},
    {"Get QCoin", "获取 QCoin", "Obtenir des QCoin", "QCoinを入手", "Obter QCoin", "Conseguir QCoin"},
    {"Next", "下一关", "Suivant", "次へ", "Próximo", "Siguiente"},
    {"Replay", "重玩", "Rejouer", "もう一度", "Jogar de novo", "Repetir"},
    {"Reset", "重置", "Réinitialiser", "リセット", "Redefinir", "Restablecer"},
    {"Confirm", "确认", "Confirmer", "確認", "Confirmar", "Confirmar"},
    {"Default", "默认", "Par défaut", "デフォルト", "Padrão", "Predeterminado"},
    {"Autumn", "秋天", "Automne", "秋", "Outono", "Otoño"},
    {"Game", "游戏", "Jeu", "ゲーム", "Jogo", "Juego"},
    {"Space", "太空", "Espace", "宇宙", "Espaço", "Espacio"},
    {"Halloween", "万圣节", "Halloween", "ハロウィン", "Halloween", "Halloween"},
    {"Language", "语言", "Langue", "言語", "Idioma", "Idioma"},
    {"Volume", "音量", "Volume", "音量", "Volume", "Volumen"},
    {"Sound", "声音", "Son", "サウンド", "Som", "Sonido"},
    {"Music", "音乐", "Musique", "音楽", "Música", "Música"},
    {"Close", "关闭", "Fermer", "閉じる", "Fechar", "Cerrar"},
    {"Rate Us", "给我们评分", "Notez-nous", "評価する", "Avalie-nos", "Valóranos"},
    {"Later", "以后再说", "Plus tard", "後で", "Mais tarde", "Más tarde"},
};

// A flag as horizontal or vertical stripes of equal width, with a thin frame.
std::shared_ptr<eng::Sprite> Stripes(std::initializer_list<uint32_t> colours, bool vertical) {
  // The size in pixels of all flags. Stripe edges below are worked out from it in whole pixels.
  constexpr int kW = 60, kH = 40;
  auto tex = eng::Texture::Create(kW, kH, eng::FilterMode::Point);
  const int n = static_cast<int>(colours.size());
  int i = 0;
  for (uint32_t hex : colours) {
    // Each stripe runs from its own rounded edge to the next stripe's edge, so no gap or overlap
    // appears when the size does not divide evenly. Three stripes over 40 rows have edges at 0,
    // 13, 26 and 40, giving heights of 13, 13 and 14. An empty colour list never gets here, so n
    // is not 0 in the division.
    eng::RectInt r = vertical ? eng::RectInt{kW * i / n, 0, kW * (i + 1) / n - kW * i / n, kH}
                              : eng::RectInt{0, kH * i / n, kW, kH * (i + 1) / n - kH * i / n};
    eng::Paint::FillRect(*tex, r, eng::Color::FromHex(hex));
    ++i;
  }
  const eng::Color edge = eng::Color::FromHex(0x1E2233);
  // The frame is painted after the stripes and covers their outermost pixels, leaving 58 by 38
  // pixels of flag visible. It keeps white stripes from fading into a pale background.
  eng::Paint::FillRect(*tex, {0, 0, kW, 1}, edge);
  eng::Paint::FillRect(*tex, {0, kH - 1, kW, 1}, edge);
  eng::Paint::FillRect(*tex, {0, 0, 1, kH}, edge);
  eng::Paint::FillRect(*tex, {kW - 1, 0, 1, kH}, edge);
  // Comes after the last pixel change, so that the finished picture is what the texture shows.
  tex->Apply();
  return eng::Sprite::Create(tex, eng::Rect{0, 0, static_cast<float>(kW), static_cast<float>(kH)});
}

}  // namespace

// Painted once on the first call and shared from then on. The object is filled while still mutable
// and then handed out as a pointer to const, so users cannot alter the common copy.
const std::shared_ptr<const LanguageFlag>& LanguageFlags() {
  static const std::shared_ptr<const LanguageFlag> flags = [] {
    auto f = std::make_shared<LanguageFlag>();
    // Each entry is a language code, a display name and a flag, in the column order of Row.
    // Stripes are all equally wide, so a broader band is made by repeating a colour: green, red,
    // red gives 20 pixels of green and 40 of red, and the Spanish list gives 10 red, 20 yellow and
    // 10 red.
    f->Languages = {
        {"en", "English", Stripes({0xC8102E, 0xFFFFFF, 0x012169}, false)},
        {"zh", "China", Stripes({0xDE2910, 0xFFDE00, 0xDE2910}, false)},
        {"fr", "France", Stripes({0x0055A4, 0xFFFFFF, 0xEF4135}, true)},
        {"ja", "Japan", Stripes({0xFFFFFF, 0xBC002D, 0xFFFFFF}, true)},
        {"pt", "Portuguese", Stripes({0x006600, 0xFF0000, 0xFF0000}, true)},
        {"es", "Spanish", Stripes({0xAA151B, 0xF1BF00, 0xF1BF00, 0xAA151B}, false)},
    };
    return std::shared_ptr<const LanguageFlag>(std::move(f));
  }();
  return flags;
}

// Turns kRows into the shared table on the first call; later calls return the same one.
const std::shared_ptr<const LanguageTranslate>& TranslationTable() {
  static const std::shared_ptr<const LanguageTranslate> table = [] {
    auto t = std::make_shared<LanguageTranslate>();
    // Ids are simply row positions counted from 1, so inserting a row in the middle of kRows
    // raises the id of each row after it. Adding at the end leaves the existing ids alone.
    int id = 1;
    // The English text goes in twice, as the default text that labels are matched against and as
    // the first of the six translations.
    for (const Row& r : kRows) t->translates.push_back({id++, r.en, {r.en, r.zh, r.fr, r.ja, r.pt, r.es}});
    return std::shared_ptr<const LanguageTranslate>(std::move(t));
  }();
  return table;
}

// Creates a scene object to hold the localization component and gives it both shared tables. Each
// call creates another object, so it is meant for one-time setup.
LanguageLocalizationData* BuildLanguageLocalizationData() {
  auto* data = eng::Object::Create("LanguageLocalizationData")->AddComponent<LanguageLocalizationData>();
  data->languageFlag = LanguageFlags();
  data->languageTranslate = TranslationTable();
  // The result is what Current() reports, not the local pointer, so callers get the instance that
  // the rest of the game sees.
  return LanguageLocalizationData::Current();
}

// Makes the labels under root translatable. It recognises them by their present English wording,
// so it has to run while they still show it; a label already switched to another language would
// match no row unless the words happen to be the same.
void LocalizeTexts(eng::Object* root) {
  if (!root) return;
  const auto& rows = TranslationTable()->translates;
  // The true argument includes inactive objects, so popups and panels that are still hidden are
  // prepared too.
  for (eng::Text* t : root->GetComponentsInChildren<eng::Text>(true)) {
    // A text that already has the component is skipped with its font settings untouched, which
    // also lets this function run again over the same tree without adding a second one.
    if (t->gameObject()->GetComponent<LanguageLocalization>()) continue;
    bool known = false;
    // The match is exact, including case and line breaks. That is why the table holds both "PLAY"
    // and "Play", and both "Auto Attack" and the version with a line break in the middle.
    for (const auto& r : rows) known = known || r.defaultText == t->text();
    // Texts without a row, such as numbers or names, keep their wording and their fixed font size.
    if (!known) continue;
    // Translations run longer than the English labels: they shrink to fit their button rather
    // than break a word.
    t->set_resizeTextForBestFit(true);
    // The designed size becomes the upper limit, so short translations look as before. The lower
    // limit is two fifths of it in whole numbers, but at least 8: size 30 may shrink to 12, while
    // size 14 would give 5 and so stops at 8.
    t->SetBestFitRange(std::max(8, t->fontSize() * 2 / 5), t->fontSize());
    // Added only to matched labels; its presence is what the check at the top of the loop looks
    // for.
    t->gameObject()->AddComponent<LanguageLocalization>();
  }
}

}  // namespace content
