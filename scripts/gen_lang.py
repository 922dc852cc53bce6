"""The player's languages: one string table per language, the CJK faces cut down to the
characters those tables use, and the advance widths the headless layout measures with.

gen_content.py calls write_languages(); the texts here are the game's, by stable key. English
is the default and the fallback: its texts are exactly what the game always showed. "{n}" is
where a number (or the fault's own words) goes.
"""
import io
import json
import os
import sys

# Debian's fontTools lives beside the system python, not a pyenv or venv one.
try:
    from fontTools import subset
    from fontTools.ttLib import TTFont, TTCollection
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")
    from fontTools import subset
    from fontTools.ttLib import TTFont, TTCollection

NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
NOTO_LICENCE = "/usr/share/doc/fonts-noto-cjk/copyright"
GAME_FACE = "DejaVuSans-Bold.ttf"

KEYS = [
    "language.name", "hud.level", "hud.home", "card.income", "card.cutting", "card.level", "card.price",
    "tutorial.hint", "pause.title", "pause.resume", "pause.settings", "settings.title", "settings.sound",
    "settings.music", "settings.vibration", "settings.shake", "settings.language", "settings.on",
    "settings.off", "settings.close", "settings.developer", "settings.newhouses", "settings.textures",
    "settings.outlines", "end.win", "end.next", "end.lose", "end.claim", "end.continue", "fault.title",
    "save.failed",
]

# Code, then its table in KEYS' order.
TABLES = {
    "en": ["English", "LEVEL {n}", "HOME", "INCOME", "CUTTING", "LVL {n}", "${n}",
           "HOLD AND DRAG TO MOVE", "PAUSED", "RESUME", "SETTINGS", "SETTINGS", "Sound",
           "Music", "Vibration", "Camera shake", "Language", "ON",
           "OFF", "CLOSE", "DEVELOPER", "New houses", "Own tile looks",
           "Outlines", "YOU WIN!", "NEXT", "SO CLOSE!", "CLAIM", "CONTINUE", "The match cannot start:\n{n}",
           "Progress could not be saved"],
    "fr": ["Français", "NIVEAU {n}", "MAISON", "REVENUS", "COUPE", "NIV. {n}", "${n}",
           "APPUIE ET GLISSE POUR BOUGER", "PAUSE", "REPRENDRE", "PARAMÈTRES", "PARAMÈTRES", "Sons",
           "Musique", "Vibrations", "Secousses caméra", "Langue", "OUI",
           "NON", "FERMER", "DÉVELOPPEUR", "Nouvelles maisons", "Tuiles personnalisées",
           "Contours", "VICTOIRE\u00a0!", "SUIVANT", "PRESQUE\u00a0!", "RÉCUPÉRER", "CONTINUER",
           "La partie ne peut pas commencer\u00a0:\n{n}", "Impossible d'enregistrer la progression"],
    "de": ["Deutsch", "LEVEL {n}", "ZUHAUSE", "EINKOMMEN", "HOLZHACKEN", "STUFE {n}", "${n}",
           "HALTEN UND ZIEHEN ZUM LAUFEN", "PAUSIERT", "WEITERSPIELEN", "EINSTELLUNGEN",
           "EINSTELLUNGEN", "Soundeffekte", "Musik", "Vibration", "Kamerawackeln", "Sprache", "AN",
           "AUS", "SCHLIESSEN", "ENTWICKLER", "Neue Häuser", "Eigene Kacheloptik",
           "Umrisse", "GEWONNEN!", "WEITER", "KNAPP DANEBEN!", "EINSAMMELN", "WEITER",
           "Die Runde kann nicht starten:\n{n}", "Fortschritt konnte nicht gespeichert werden"],
    "es": ["Español", "NIVEL {n}", "CASA", "INGRESOS", "TALA", "NV. {n}", "${n}",
           "MANTÉN Y ARRASTRA PARA MOVERTE", "PAUSA", "CONTINUAR", "AJUSTES", "AJUSTES", "Sonido",
           "Música", "Vibración", "Temblor de cámara", "Idioma", "SÍ",
           "NO", "CERRAR", "DESARROLLADOR", "Casas nuevas", "Baldosas propias",
           "Contornos", "¡HAS GANADO!", "SIGUIENTE", "¡CASI!", "RECOGER", "CONTINUAR",
           "La partida no puede empezar:\n{n}", "No se pudo guardar el progreso"],
    "pt-BR": ["Português (Brasil)", "NÍVEL {n}", "CASA", "RENDA", "CORTE", "NV. {n}", "${n}",
              "SEGURE E ARRASTE PARA ANDAR", "PAUSADO", "CONTINUAR", "CONFIGURAÇÕES", "CONFIGURAÇÕES", "Som",
              "Música", "Vibração", "Tremor da câmera", "Idioma", "SIM",
              "NÃO", "FECHAR", "DESENVOLVEDOR", "Casas novas", "Pisos próprios",
              "Contornos", "VOCÊ VENCEU!", "PRÓXIMO", "QUASE!", "RESGATAR", "CONTINUAR",
              "A partida não pode começar:\n{n}", "Não foi possível salvar o progresso"],
    "it": ["Italiano", "LIVELLO {n}", "CASA", "ENTRATE", "TAGLIO", "LIV. {n}", "${n}",
           "TIENI E TRASCINA PER MUOVERTI", "IN PAUSA", "RIPRENDI", "IMPOSTAZIONI", "IMPOSTAZIONI",
           "Suoni", "Musica", "Vibrazione", "Tremolio visuale", "Lingua", "SÌ",
           "NO", "CHIUDI", "SVILUPPATORE", "Case nuove", "Piastrelle proprie",
           "Contorni", "HAI VINTO!", "AVANTI", "C'ERI QUASI!", "RISCUOTI", "CONTINUA",
           "La partita non può iniziare:\n{n}", "Impossibile salvare i progressi"],
    "ru": ["Русский", "УРОВЕНЬ {n}", "ДОМ", "ДОХОД", "РУБКА", "УР. {n}", "${n}",
           "ЗАЖМИ И ВЕДИ, ЧТОБЫ ИДТИ", "ПАУЗА", "ПРОДОЛЖИТЬ", "НАСТРОЙКИ", "НАСТРОЙКИ", "Звук",
           "Музыка", "Вибрация", "Тряска камеры", "Язык", "ВКЛ",
           "ВЫКЛ", "ЗАКРЫТЬ", "РАЗРАБОТЧИК", "Новые дома", "Свои плитки",
           "Контуры", "ПОБЕДА!", "ДАЛЕЕ", "ЕЩЁ ЧУТЬ-ЧУТЬ!", "ЗАБРАТЬ", "ПРОДОЛЖИТЬ",
           "Матч не может начаться:\n{n}", "Не удалось сохранить прогресс"],
    "ja": ["日本語", "レベル {n}", "ホーム", "収入", "伐採", "Lv.{n}", "${n}",
           "長押ししてドラッグで移動", "ポーズ中", "再開", "設定", "設定", "効果音",
           "音楽", "振動", "画面の揺れ", "言語", "オン",
           "オフ", "閉じる", "開発者", "新しい家", "専用タイル",
           "輪郭線", "勝利！", "次へ", "惜しい！", "受け取る", "続ける",
           "試合を開始できません：\n{n}", "進行状況を保存できませんでした"],
    "zh-Hans": ["简体中文", "第 {n} 关", "家", "收入", "砍伐", "等级 {n}", "${n}",
                "按住并拖动来移动", "已暂停", "继续", "设置", "设置", "音效",
                "音乐", "振动", "镜头晃动", "语言", "开",
                "关", "关闭", "开发者", "新房子", "专属地砖",
                "描边", "你赢了！", "下一关", "差一点！", "领取", "继续",
                "比赛无法开始：\n{n}", "无法保存进度"],
    "ko": ["한국어", "레벨 {n}", "집", "수입", "벌목", "Lv.{n}", "${n}",
           "길게 누르고 드래그해서 이동", "일시 정지", "계속하기", "설정", "설정", "효과음",
           "음악", "진동", "화면 흔들림", "언어", "켬",
           "끔", "닫기", "개발자", "새 집", "나만의 타일",
           "윤곽선", "승리!", "다음", "아쉬워요!", "받기", "계속",
           "경기를 시작할 수 없습니다:\n{n}", "진행 상황을 저장하지 못했습니다"],
}

# What the settings store for each: fixed once given, never reused.
NUMBERS = {"en": 1, "fr": 2, "de": 3, "es": 4, "pt-BR": 5, "it": 6, "ru": 7, "ja": 8, "zh-Hans": 9, "ko": 10}

# Each CJK language's own face from the collection (its regional glyph forms), subset to its
# table's characters.
CJK_FACES = {"ja": (0, "NotoSansCJKjp-Bold.otf"), "ko": (1, "NotoSansCJKkr-Bold.otf"),
             "zh-Hans": (2, "NotoSansCJKsc-Bold.otf")}

# What the game face must measure besides the tables: names, numbers, the clock.
LATIN = [chr(c) for c in range(0x20, 0x7F)] + [chr(c) for c in range(0xA0, 0x180)]


def table(code):
    return dict(zip(KEYS, TABLES[code]))


def characters(texts):
    return sorted({c for t in texts for c in t if c not in "\n"})


def subset_font(index, chars):
    font = TTCollection(NOTO_CJK).fonts[index]
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.hinting = False
    sub = subset.Subsetter(options)
    sub.populate(unicodes=[ord(c) for c in chars])
    sub.subset(font)
    out = io.BytesIO()
    font.recalcTimestamp = False  # the same bytes on every run
    font.save(out, reorderTables=True)
    return out.getvalue()


def metrics_of(font, chars):
    """Units per em, ascender, descender and the advance of each character the face has."""
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    advances = [[ord(c), hmtx[cmap[ord(c)]][0]] for c in chars if ord(c) in cmap]
    return {"unitsPerEm": font["head"].unitsPerEm, "ascender": font["hhea"].ascent,
            "descender": font["hhea"].descent, "lineGap": font["hhea"].lineGap, "advances": advances}


def write_languages(root, write):
    for code in TABLES:
        assert len(TABLES[code]) == len(KEYS), code
        write("lang/%s.json" % code, table(code))
    languages = []
    for code in TABLES:
        fonts = [CJK_FACES[code][1]] if code in CJK_FACES else []
        languages.append({"code": code, "name": TABLES[code][0], "number": NUMBERS[code], "fonts": fonts})
    write("lang/languages.json", {"default": "en", "languages": languages})

    metrics = {}
    every = characters([t for code in TABLES for t in TABLES[code]] + LATIN)
    # The game face is committed, not written here: read from the source tree.
    face = TTFont(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "fonts", GAME_FACE))
    os.makedirs(os.path.join(root, "fonts"), exist_ok=True)
    metrics[GAME_FACE] = metrics_of(face, every)
    for code, (index, name) in CJK_FACES.items():
        data = subset_font(index, characters(TABLES[code]))
        path = os.path.join(root, "fonts", name)
        with open(path, "wb") as f:
            f.write(data)
        metrics[name] = metrics_of(TTFont(io.BytesIO(data)), characters(TABLES[code]))
    write("fonts/metrics.json", metrics)
    with open(NOTO_LICENCE) as src, open(os.path.join(root, "fonts", "NotoSansCJK-LICENSE.txt"), "w") as dst:
        dst.write(src.read())
