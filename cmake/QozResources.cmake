# qoz_add_resources(target [ANCHOR <function>] NAME <name> TYPE <type> FILE <path> [NAME ... TYPE ... FILE ...])
# Embeds files in target's resource table (rtl/Resources.h). The generated registration source
# becomes one of target's own sources, so it is linked even when target is an executable that
# reaches the platform only through static libraries. TYPE may be a string ("VCLSTYLE"), a
# standard type name (RCDATA, BITMAP...) or a number; a NAME of digits is a numeric id.
#
# In a static library the registration object would be dropped by the linker, since nothing
# refers to it. Give such a library an ANCHOR: the generated source then also defines
# `void <function>()`, and the library's module that loads the resources declares and calls it,
# which links the table wherever that module is linked. Pick a name unique in the program.
function(qoz_add_resources target)
    set(triples)
    set(files)
    set(name)
    set(type)
    set(expect)
    set(anchor)
    foreach(arg IN LISTS ARGN)
        if(expect)
            if(expect STREQUAL "FILE")
                if(NOT name OR NOT type)
                    message(FATAL_ERROR "qoz_add_resources(${target}): FILE ${arg} needs a NAME and a TYPE before it")
                endif()
                get_filename_component(path ${arg} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
                list(APPEND triples ${name} ${type} ${path})
                list(APPEND files ${path})
                set(name)
                set(type)
            elseif(expect STREQUAL "NAME")
                set(name ${arg})
            elseif(expect STREQUAL "ANCHOR")
                if(anchor)
                    message(FATAL_ERROR "qoz_add_resources(${target}): only one ANCHOR per call")
                endif()
                set(anchor ${arg})
            else()
                set(type ${arg})
            endif()
            set(expect)
        elseif(arg STREQUAL "NAME" OR arg STREQUAL "TYPE" OR arg STREQUAL "FILE" OR arg STREQUAL "ANCHOR")
            set(expect ${arg})
        else()
            message(FATAL_ERROR "qoz_add_resources(${target}): unexpected argument '${arg}'")
        endif()
    endforeach()
    if(expect)
        message(FATAL_ERROR "qoz_add_resources(${target}): ${expect} needs a value")
    endif()
    if(NOT triples)
        message(FATAL_ERROR "qoz_add_resources(${target}): no NAME/TYPE/FILE given")
    endif()

    # A target may call this more than once; number the generated sources.
    get_property(count TARGET ${target} PROPERTY QOZ_RESOURCE_COUNT)
    if(NOT count)
        set(count 0)
    endif()
    math(EXPR next "${count} + 1")
    set_property(TARGET ${target} PROPERTY QOZ_RESOURCE_COUNT ${next})
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources_${count}.cpp)

    set(anchor_args)
    if(anchor)
        set(anchor_args --anchor ${anchor})
    endif()
    add_custom_command(OUTPUT ${out}
        COMMAND qoz_rescomp -o ${out} ${anchor_args} ${triples}
        DEPENDS qoz_rescomp ${files}
        COMMENT "Embedding resources in ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${out})
    target_link_libraries(${target} PRIVATE platform_rtl)
endfunction()
