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
    "save.failed", "web.turn", "web.failed", "web.nowebgl", "web.download", "web.reload",
]
# The web page's own screens (turn the phone upright, the game could not start) are drawn by the
# browser before or without the game: lang/web.json holds their texts in every language.
WEB_KEYS = [k for k in KEYS if k.startswith("web.")]

# Code, then its table in KEYS' order.
TABLES = {
    "en": ["English", "LEVEL {n}", "HOME", "INCOME", "CUTTING", "LVL {n}", "${n}",
           "HOLD AND DRAG TO MOVE", "PAUSED", "RESUME", "SETTINGS", "SETTINGS", "Sound",
           "Music", "Vibration", "Camera shake", "Language", "ON",
           "OFF", "CLOSE", "DEVELOPER", "New houses", "Own tile looks",
           "Outlines", "YOU WIN!", "NEXT", "SO CLOSE!", "CLAIM", "CONTINUE", "The match cannot start:\n{n}",
           "Progress could not be saved",
           "Turn your phone upright to play", "The game could not start",
           "This browser cannot draw the game (WebGL 2 is off or missing). Try another browser or turn on hardware acceleration.",
           "A download failed. Check your connection and reload the page.", "Reload"],
    "fr": ["Français", "NIVEAU {n}", "MAISON", "REVENUS", "COUPE", "NIV. {n}", "${n}",
           "APPUIE ET GLISSE POUR BOUGER", "PAUSE", "REPRENDRE", "PARAMÈTRES", "PARAMÈTRES", "Sons",
           "Musique", "Vibrations", "Secousses caméra", "Langue", "OUI",
           "NON", "FERMER", "DÉVELOPPEUR", "Nouvelles maisons", "Tuiles personnalisées",
           "Contours", "VICTOIRE\u00a0!", "SUIVANT", "PRESQUE\u00a0!", "RÉCUPÉRER", "CONTINUER",
           "La partie ne peut pas commencer\u00a0:\n{n}", "Impossible d'enregistrer la progression",
           "Tourne ton téléphone à la verticale pour jouer", "Le jeu n'a pas pu démarrer",
           "Ce navigateur ne peut pas afficher le jeu (WebGL 2 est désactivé ou absent). Essaie un autre navigateur ou active l'accélération matérielle.",
           "Un téléchargement a échoué. Vérifie ta connexion et recharge la page.", "Recharger"],
    "de": ["Deutsch", "LEVEL {n}", "ZUHAUSE", "EINKOMMEN", "HOLZHACKEN", "STUFE {n}", "${n}",
           "HALTEN UND ZIEHEN ZUM LAUFEN", "PAUSIERT", "WEITERSPIELEN", "EINSTELLUNGEN",
           "EINSTELLUNGEN", "Soundeffekte", "Musik", "Vibration", "Kamerawackeln", "Sprache", "AN",
           "AUS", "SCHLIESSEN", "ENTWICKLER", "Neue Häuser", "Eigene Kacheloptik",
           "Umrisse", "GEWONNEN!", "WEITER", "KNAPP DANEBEN!", "EINSAMMELN", "WEITER",
           "Die Runde kann nicht starten:\n{n}", "Fortschritt konnte nicht gespeichert werden",
           "Dreh dein Handy hochkant, um zu spielen", "Das Spiel konnte nicht starten",
           "Dieser Browser kann das Spiel nicht darstellen (WebGL 2 ist aus oder fehlt). Versuch es mit einem anderen Browser oder schalte die Hardwarebeschleunigung ein.",
           "Ein Download ist fehlgeschlagen. Prüf deine Verbindung und lade die Seite neu.", "Neu laden"],
    "es": ["Español", "NIVEL {n}", "CASA", "INGRESOS", "TALA", "NV. {n}", "${n}",
           "MANTÉN Y ARRASTRA PARA MOVERTE", "PAUSA", "CONTINUAR", "AJUSTES", "AJUSTES", "Sonido",
           "Música", "Vibración", "Temblor de cámara", "Idioma", "SÍ",
           "NO", "CERRAR", "DESARROLLADOR", "Casas nuevas", "Baldosas propias",
           "Contornos", "¡HAS GANADO!", "SIGUIENTE", "¡CASI!", "RECOGER", "CONTINUAR",
           "La partida no puede empezar:\n{n}", "No se pudo guardar el progreso",
           "Pon el móvil en vertical para jugar", "El juego no pudo iniciarse",
           "Este navegador no puede mostrar el juego (WebGL 2 está desactivado o no existe). Prueba otro navegador o activa la aceleración por hardware.",
           "Falló una descarga. Comprueba tu conexión y recarga la página.", "Recargar"],
    "pt-BR": ["Português (Brasil)", "NÍVEL {n}", "CASA", "RENDA", "CORTE", "NV. {n}", "${n}",
              "SEGURE E ARRASTE PARA ANDAR", "PAUSADO", "CONTINUAR", "CONFIGURAÇÕES", "CONFIGURAÇÕES", "Som",
              "Música", "Vibração", "Tremor da câmera", "Idioma", "SIM",
              "NÃO", "FECHAR", "DESENVOLVEDOR", "Casas novas", "Pisos próprios",
              "Contornos", "VOCÊ VENCEU!", "PRÓXIMO", "QUASE!", "RESGATAR", "CONTINUAR",
              "A partida não pode começar:\n{n}", "Não foi possível salvar o progresso",
              "Vire o celular na vertical para jogar", "Não foi possível iniciar o jogo",
              "Este navegador não consegue exibir o jogo (o WebGL 2 está desativado ou indisponível). Tente outro navegador ou ative a aceleração de hardware.",
              "Um download falhou. Verifique sua conexão e recarregue a página.", "Recarregar"],
    "it": ["Italiano", "LIVELLO {n}", "CASA", "ENTRATE", "TAGLIO", "LIV. {n}", "${n}",
           "TIENI E TRASCINA PER MUOVERTI", "IN PAUSA", "RIPRENDI", "IMPOSTAZIONI", "IMPOSTAZIONI",
           "Suoni", "Musica", "Vibrazione", "Tremolio visuale", "Lingua", "SÌ",
           "NO", "CHIUDI", "SVILUPPATORE", "Case nuove", "Piastrelle proprie",
           "Contorni", "HAI VINTO!", "AVANTI", "C'ERI QUASI!", "RISCUOTI", "CONTINUA",
           "La partita non può iniziare:\n{n}", "Impossibile salvare i progressi",
           "Gira il telefono in verticale per giocare", "Il gioco non è riuscito ad avviarsi",
           "Questo browser non riesce a mostrare il gioco (WebGL 2 è disattivato o assente). Prova un altro browser o attiva l'accelerazione hardware.",
           "Un download non è riuscito. Controlla la connessione e ricarica la pagina.", "Ricarica"],
    "ru": ["Русский", "УРОВЕНЬ {n}", "ДОМ", "ДОХОД", "РУБКА", "УР. {n}", "${n}",
           "ЗАЖМИ И ВЕДИ, ЧТОБЫ ИДТИ", "ПАУЗА", "ПРОДОЛЖИТЬ", "НАСТРОЙКИ", "НАСТРОЙКИ", "Звук",
           "Музыка", "Вибрация", "Тряска камеры", "Язык", "ВКЛ",
           "ВЫКЛ", "ЗАКРЫТЬ", "РАЗРАБОТЧИК", "Новые дома", "Свои плитки",
           "Контуры", "ПОБЕДА!", "ДАЛЕЕ", "ЕЩЁ ЧУТЬ-ЧУТЬ!", "ЗАБРАТЬ", "ПРОДОЛЖИТЬ",
           "Матч не может начаться:\n{n}", "Не удалось сохранить прогресс",
           "Поверни телефон вертикально, чтобы играть", "Не удалось запустить игру",
           "Этот браузер не может показать игру (WebGL 2 выключен или отсутствует). Попробуй другой браузер или включи аппаратное ускорение.",
           "Не удалось загрузить файлы игры. Проверь подключение и обнови страницу.", "Обновить"],
    "ja": ["日本語", "レベル {n}", "ホーム", "収入", "伐採", "Lv.{n}", "${n}",
           "長押ししてドラッグで移動", "ポーズ中", "再開", "設定", "設定", "効果音",
           "音楽", "振動", "画面の揺れ", "言語", "オン",
           "オフ", "閉じる", "開発者", "新しい家", "専用タイル",
           "輪郭線", "勝利！", "次へ", "惜しい！", "受け取る", "続ける",
           "試合を開始できません：\n{n}", "進行状況を保存できませんでした",
           "スマホを縦向きにしてプレイしてください", "ゲームを開始できませんでした",
           "このブラウザではゲームを表示できません（WebGL 2 が無効か未対応です）。別のブラウザを使うか、ハードウェアアクセラレーションを有効にしてください。",
           "ダウンロードに失敗しました。接続を確認して、ページを再読み込みしてください。", "再読み込み"],
    "zh-Hans": ["简体中文", "第 {n} 关", "家", "收入", "砍伐", "等级 {n}", "${n}",
                "按住并拖动来移动", "已暂停", "继续", "设置", "设置", "音效",
                "音乐", "振动", "镜头晃动", "语言", "开",
                "关", "关闭", "开发者", "新房子", "专属地砖",
                "描边", "你赢了！", "下一关", "差一点！", "领取", "继续",
                "比赛无法开始：\n{n}", "无法保存进度",
                "请将手机竖过来游玩", "游戏无法启动",
                "此浏览器无法显示游戏（WebGL 2 已关闭或不受支持）。请换用其他浏览器，或开启硬件加速。",
                "下载失败。请检查网络连接并刷新页面。", "刷新"],
    "ko": ["한국어", "레벨 {n}", "집", "수입", "벌목", "Lv.{n}", "${n}",
           "길게 누르고 드래그해서 이동", "일시 정지", "계속하기", "설정", "설정", "효과음",
           "음악", "진동", "화면 흔들림", "언어", "켬",
           "끔", "닫기", "개발자", "새 집", "나만의 타일",
           "윤곽선", "승리!", "다음", "아쉬워요!", "받기", "계속",
           "경기를 시작할 수 없습니다:\n{n}", "진행 상황을 저장하지 못했습니다",
           "휴대폰을 세로로 돌려 주세요", "게임을 시작할 수 없습니다",
           "이 브라우저에서는 게임을 표시할 수 없습니다(WebGL 2가 꺼져 있거나 지원되지 않음). 다른 브라우저를 사용하거나 하드웨어 가속을 켜 주세요.",
           "다운로드에 실패했습니다. 연결을 확인하고 페이지를 새로 고쳐 주세요.", "새로 고침"],
}

# The hint in the words of the keyboard and of a gamepad ("tutorial.hint" is the finger's): the
# game shows the one for the device the player used last.
DEVICE_HINTS = {
    "en": ("PRESS W A S D TO MOVE", "PUSH THE STICK TO MOVE"),
    "fr": ("APPUIE SUR W A S D POUR BOUGER", "POUSSE LE STICK POUR BOUGER"),
    "de": ("W A S D DRÜCKEN ZUM LAUFEN", "STICK DRÜCKEN ZUM LAUFEN"),
    "es": ("PULSA W A S D PARA MOVERTE", "MUEVE EL STICK PARA MOVERTE"),
    "pt-BR": ("APERTE W A S D PARA ANDAR", "MOVA O ANALÓGICO PARA ANDAR"),
    "it": ("PREMI W A S D PER MUOVERTI", "SPINGI LO STICK PER MUOVERTI"),
    "ru": ("НАЖИМАЙ W A S D, ЧТОБЫ ИДТИ", "НАКЛОНИ СТИК, ЧТОБЫ ИДТИ"),
    "ja": ("W A S D で移動", "スティックで移動"),
    "zh-Hans": ("按 W A S D 移动", "推动摇杆来移动"),
    "ko": ("W A S D로 이동", "스틱으로 이동"),
}
KEYS += ["tutorial.keys", "tutorial.pad"]
for _code, _hints in DEVICE_HINTS.items():
    TABLES[_code] += list(_hints)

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
    write("lang/web.json", {"default": "en",
                            "texts": {code: {k: table(code)[k] for k in WEB_KEYS} for code in TABLES}})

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
