target_sources(tavrel_core PRIVATE
    AppLogging.cpp
    FrameLogSetting.cpp
    IniFile.cpp
    PasswordScramble.cpp
    SystemSettings.cpp
)
# Language texts: lookup, language files, code pages.
target_sources(tavrel_core PRIVATE
    ActiveLanguage.cpp
    CodePages.cpp
    LanguageFiles.cpp
    LanguageTexts.cpp
)
