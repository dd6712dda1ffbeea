#!/usr/bin/env python3
"""Writes tts_voices_table.cpp: the first-name tables of TtsVoices.

Run once from the repository root after the voice catalogue changes:
    python3 app/shared/services/tts_voices/make_tts_voices_table.py

Each language list holds 20 names, the first ten usually given to women and the last ten to
men. Every voice id of dev_backend/data/voices.json gets one name: from its language's list
by its gender (then from the shared female or male list), never a name another voice of the
same locale already has. The assignment walks each locale's ids in sorted order, so the
table only changes where the catalogue does.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..', '..'))

LANGUAGES = {
    'af': 'Annelie Elna Karin Liezl Marlize Riana Sanet Elize Mariska Hanri Pieter Johan Hendrik Jaco Riaan Stefan Willem Francois Gerrit Deon',
    'am': 'Abeba Almaz Selam Tigist Hirut Meseret Eleni Genet Mahlet Saba Abebe Dawit Tesfaye Yonas Bereket Kebede Solomon Girma Haile Tewodros',
    'ar': 'Fatima Layla Amira Yasmin Noor Salma Huda Mariam Rania Samira Omar Khalid Youssef Ahmed Karim Tariq Hassan Zaid Faisal Nabil',
    'bg': 'Elena Mariya Ivana Desislava Gergana Petya Teodora Radost Yana Vesela Georgi Dimitar Nikolay Hristo Stoyan Todor Plamen Kaloyan Boris Vasil',
    'bn': 'Anika Priya Rupa Sharmin Tania Nusrat Mitali Shreya Lipika Farzana Arif Rahul Sourav Tanvir Imran Rajib Anup Sohel Partha Kamal',
    'ca': 'Montserrat Laia Nuria Merce Nuri Carla Aina Berta Roser Queralt Jordi Pau Marc Oriol Arnau Pere Joan Quim Xavier Sergi',
    'cmn': 'Mei Xiu Ling Fang Hua Yan Jing Lan Xin Yun Wei Jun Hao Lei Ming Qiang Jie Tao Bo Feng',
    'cs': 'Jana Petra Lucie Tereza Katerina Eva Marketa Veronika Zuzana Hana Jan Tomas Jakub Petr Martin Ondrej Lukas Vojtech Michal Karel',
    'da': 'Freja Ida Mette Sofie Karen Signe Astrid Louise Birgitte Nanna Mads Rasmus Anders Soren Jesper Niels Frederik Kasper Henrik Emil',
    'de': 'Anna Lena Katrin Sabine Johanna Greta Lotte Ute Heike Frieda Lukas Jonas Felix Matthias Stefan Jurgen Tobias Florian Uwe Dieter',
    'el': 'Eleni Sofia Katerina Dimitra Georgia Ioanna Maria Despina Athena Eirini Giorgos Nikos Kostas Yannis Dimitris Vasilis Panos Spyros Christos Stavros',
    'en': 'Emma Olivia Grace Charlotte Amelia Lucy Hannah Chloe Abigail Molly James Oliver Henry Jack Thomas George Samuel Daniel Ethan Harry',
    'es': 'Lucia Carmen Sofia Elena Paula Marta Valeria Ines Rocio Pilar Javier Mateo Diego Pablo Alvaro Sergio Andres Hugo Raul Tomas',
    'et': 'Kadri Liis Maarja Triin Kristiina Piret Anu Kertu Helen Merike Andres Tanel Margus Priit Rein Toomas Kalev Siim Jaan Mart',
    'eu': 'Ane Miren Nerea Leire Itziar Amaia Irati Maialen Edurne Garazi Iker Jon Unai Ander Gorka Mikel Aitor Xabier Imanol Eneko',
    'fi': 'Aino Emilia Helmi Kaisa Laura Minna Sanna Tuuli Elina Veera Eero Juha Mikko Ville Antti Lauri Pekka Timo Olli Jussi',
    'fil': 'Maricel Josefina Ligaya Mayumi Rosario Divina Amihan Marites Dalisay Luningning Jose Rizal Andres Datu Bayani Ramon Lakan Emilio Marlon Dante',
    'fr': 'Camille Chloe Juliette Manon Margaux Amelie Celine Elodie Sylvie Agathe Louis Antoine Hugo Mathieu Julien Theo Bastien Olivier Remi Etienne',
    'gl': 'Uxia Sabela Iria Antia Xiana Noela Brais Carme Lidia Rosalia Xoan Anxo Iago Breogan Roi Xurxo Martin Andres Fernando Manuel',
    'gu': 'Hetal Nisha Komal Jinal Bhavna Payal Dhara Krupa Riddhi Falguni Jignesh Hardik Bhavesh Ketan Nilesh Chirag Mehul Pranav Ankit Darshan',
    'he': 'Noa Tamar Yael Shira Michal Avigail Maya Dana Ayelet Hila Yosef Ariel Itai Noam Eitan Amit Omri Yonatan Gil Uri',
    'hi': 'Ananya Kavya Pooja Neha Sunita Aditi Meera Radhika Isha Divya Arjun Rohan Vikram Aman Rajesh Sanjay Kunal Nikhil Vivek Aakash',
    'hu': 'Zsofia Reka Eszter Katalin Anna Dora Boglarka Viktoria Nora Judit Bence Mate Levente Gabor Balazs Zoltan Tamas Peter Daniel Attila',
    'id': 'Sari Dewi Putri Ayu Intan Ratna Wulan Indah Lestari Siti Budi Agus Rizky Andi Bayu Dimas Eko Hendra Joko Yusuf',
    'is': 'Gudrun Sigridur Helga Kristin Anna Katrin Thora Asdis Ragnheidur Steinunn Jon Sigurdur Gudmundur Einar Olafur Magnus Bjarni Stefan Kristjan Arni',
    'it': 'Giulia Chiara Francesca Sara Martina Alessia Elisa Valentina Federica Giorgia Marco Luca Matteo Alessandro Lorenzo Davide Andrea Simone Giovanni Pietro',
    'ja': 'Yui Sakura Haruka Aoi Yuna Misaki Hina Rin Nanami Emi Haruto Ren Sota Yuto Daiki Kenta Takumi Riku Hiroshi Kaito',
    'kn': 'Lakshmi Kavitha Shruthi Deepa Sowmya Anitha Rekha Bhavya Spoorthi Chaitra Manjunath Prakash Suresh Kiran Raghu Srinivas Girish Naveen Harish Mahesh',
    'ko': 'Jiwoo Seoyeon Minji Hayoon Soyeon Eunji Yuna Jisoo Hyejin Dahye Minjun Jihoon Seojun Hyunwoo Donghyun Jaeho Sungmin Taeyang Junho Woojin',
    'lt': 'Egle Ruta Ieva Greta Austeja Lina Jurga Rasa Dovile Aiste Lukas Mantas Tomas Darius Jonas Paulius Vytautas Mindaugas Rokas Tadas',
    'lv': 'Anna Liga Ilze Laura Kristine Zane Dace Inese Agnese Baiba Janis Andris Martins Karlis Edgars Aivars Raimonds Ugis Valdis Girts',
    'ml': 'Anjali Lekshmi Aswathy Divya Reshma Sreeja Nimisha Athira Gopika Parvathy Arun Vishnu Ajith Sreejith Anoop Rahul Manoj Sujith Vineeth Akhil',
    'mr': 'Sayali Pranali Snehal Ashwini Rutuja Madhuri Vaishali Shraddha Manasi Pallavi Sachin Tushar Omkar Prasad Swapnil Amol Nikhil Rohit Mangesh Pratik',
    'ms': 'Nurul Siti Aisyah Farah Aina Hafizah Syafiqah Liyana Amirah Zulaikha Ahmad Hafiz Amir Faiz Irfan Hakim Azlan Razak Syafiq Iskandar',
    'nb': 'Ingrid Nora Sigrid Kari Marit Solveig Ragnhild Tone Hedda Maren Ole Lars Magnus Eirik Sindre Haakon Knut Bjorn Torstein Erlend',
    'nl': 'Sanne Fleur Lotte Anouk Femke Eva Maud Iris Noor Roos Daan Bram Sem Thijs Lars Ruben Jeroen Joost Pieter Wouter',
    'pa': 'Simran Harpreet Jasleen Manpreet Gurleen Navneet Amrit Kiranjit Rajveer Baljit Gurpreet Harjeet Jaspal Manjit Sukhdev Balwinder Ranjit Kuldeep Jagdeep Amandeep',
    'pl': 'Zofia Agnieszka Katarzyna Magdalena Joanna Aleksandra Ewa Marta Natalia Weronika Jakub Piotr Tomasz Michal Krzysztof Pawel Mateusz Lukasz Wojciech Bartosz',
    'pt': 'Beatriz Ana Mariana Leonor Ines Camila Larissa Juliana Fernanda Rita Joao Pedro Tiago Rafael Gabriel Lucas Rodrigo Bruno Miguel Diogo',
    'ro': 'Ioana Andreea Elena Cristina Bianca Alexandra Raluca Irina Diana Simona Andrei Mihai Alexandru Stefan Ionut Bogdan Cristian Radu Florin Vlad',
    'ru': 'Anastasia Ekaterina Olga Natalia Tatiana Svetlana Irina Darya Polina Ksenia Dmitri Alexei Sergei Ivan Mikhail Nikolai Andrei Pavel Vladimir Yuri',
    'sk': 'Zuzana Lucia Katarina Jana Martina Michaela Simona Veronika Dominika Barbora Jozef Marek Peter Lukas Matus Juraj Tomas Martin Filip Milan',
    'sr': 'Milica Jelena Ana Marija Jovana Teodora Ivana Dragana Snezana Katarina Nikola Stefan Marko Luka Milos Nemanja Dusan Aleksandar Vuk Dragan',
    'sv': 'Astrid Elsa Maja Ebba Linnea Saga Ingrid Karin Frida Alva Erik Oskar Axel Gustav Nils Anton Viktor Johan Lars Sven',
    'ta': 'Kavya Priya Divya Lakshmi Meena Nithya Revathi Sangeetha Anitha Deepika Karthik Arun Vignesh Senthil Murugan Bala Ganesh Suresh Prakash Dinesh',
    'te': 'Sravani Lakshmi Swathi Sirisha Haritha Mounika Bhavani Keerthi Pavani Sindhu Ravi Srinivas Venkat Kiran Naveen Chaitanya Sai Mahesh Prasad Harsha',
    'th': 'Malee Ploy Nattaya Siriporn Kanya Pim Dao Ratana Suda Anong Somchai Niran Kittisak Anan Chaiwat Prasert Sombat Thanakorn Wichai Surasak',
    'tr': 'Elif Zeynep Ayse Merve Esra Deniz Selin Defne Ebru Gizem Mehmet Emre Burak Can Mustafa Kerem Ahmet Murat Baris Onur',
    'uk': 'Oksana Olena Iryna Yulia Natalia Khrystyna Sofiia Daryna Mariia Halyna Taras Oleksandr Andrii Bohdan Dmytro Mykola Serhii Yurii Ostap Vasyl',
    'ur': 'Ayesha Sana Hira Mehwish Zainab Nida Saba Rabia Iqra Fariha Ali Bilal Usman Hamza Faisal Imran Kashif Asad Salman Zeeshan',
    'vi': 'Lan Mai Huong Linh Thao Ngoc Trang Hoa Phuong Anh Minh Duc Hung Tuan Long Quang Khoa Nam Bao Thanh',
    'yue': 'Wing Mei Ka Yan Suet Man Hoi Ching Siu Ling Wai Chun Kin Ho Tsz Hon Kwok Ming Chi Fai',
}

FEMALE = 'Alice Beatrice Clara Daisy Eleanor Flora Gemma Hazel Iris Julia Kate Laura Mia Nina Ophelia Paula Rosa Stella Tessa Vera'.split()
MALE = 'Adam Bruno Caleb Dominic Edward Felix Gabriel Hugo Isaac Julian Leo Martin Noah Oscar Patrick Quentin Simon Theo Victor Walter'.split()
NEUTRAL_FIRST = 'Alex Robin Sam Charlie Jamie Taylor Morgan Jordan Casey Riley'.split()
NEUTRAL_SECOND = 'Avery Quinn Rowan Sky Reese Emerson Finley Hayden Parker Sage'.split()


def pools(lang, gender):
    names = LANGUAGES[lang].split()
    assert len(names) == 20, lang
    women, men = names[:10], names[10:]
    if gender == 'FEMALE':
        return women + FEMALE + men + NEUTRAL_FIRST + NEUTRAL_SECOND
    if gender == 'MALE':
        return men + MALE + women + NEUTRAL_FIRST + NEUTRAL_SECOND
    return NEUTRAL_FIRST + NEUTRAL_SECOND + names


def main():
    with open(os.path.join(ROOT, 'dev_backend', 'data', 'voices.json'), encoding='utf-8') as f:
        voices = json.load(f)['voices']
    by_locale = {}
    for v in voices:
        by_locale.setdefault('-'.join(v['name'].split('-')[:2]), []).append(v)
    table = []
    for locale in sorted(by_locale):
        taken = set()
        for v in sorted(by_locale[locale], key=lambda v: v['name']):
            lang = v['name'].split('-')[0]
            name = next(n for n in pools(lang, v.get('ssml_gender', '').upper()) if n not in taken)
            taken.add(name)
            table.append((v['name'], name))
    assert len(table) == len(voices)

    def strings(items, per_line):
        lines = []
        for i in range(0, len(items), per_line):
            lines.append('        ' + ' '.join('"%s",' % x for x in items[i:i + per_line]))
        return '\n'.join(lines)

    out = []
    out.append('// Written by make_tts_voices_table.py; edit the script, not this file.')
    out.append('#include "shared/services/tts_voices/tts_voices.h"')
    out.append('')
    out.append('namespace tavirol {')
    out.append('')
    out.append('const std::map<QString, QString>& TtsVoices::nameTable() {')
    out.append('    static const std::map<QString, QString> table{')
    for voice, name in table:
        out.append('        {"%s", "%s"},' % (voice, name))
    out.append('    };')
    out.append('    return table;')
    out.append('}')
    out.append('')
    out.append('const std::map<QString, std::vector<QString>>& TtsVoices::languageLists() {')
    out.append('    static const std::map<QString, std::vector<QString>> lists{')
    for lang in sorted(LANGUAGES):
        out.append('        {"%s", {%s}},' % (lang, ', '.join('"%s"' % n for n in LANGUAGES[lang].split())))
    out.append('    };')
    out.append('    return lists;')
    out.append('}')
    out.append('')
    for fn, items in (('femaleNames', FEMALE), ('maleNames', MALE), ('neutralNames', NEUTRAL_FIRST),
                      ('secondNeutralNames', NEUTRAL_SECOND)):
        out.append('const std::vector<QString>& TtsVoices::%s() {' % fn)
        out.append('    static const std::vector<QString> names{')
        out.append(strings(items, 10))
        out.append('    };')
        out.append('    return names;')
        out.append('}')
        out.append('')
    out.append('}  // namespace tavirol')
    with open(os.path.join(HERE, 'tts_voices_table.cpp'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
